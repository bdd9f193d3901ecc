#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>
#include <utility>

// What the cleaner said of the items of one cleaning run, for its completion screen: whether
// every item went, how many were refused or only partly removed, and the first reason given.
struct CleanSummary
{
    enum class Result {
        AllRemoved, // every item is gone (or was already gone)
        SomeRemain, // some items or some bytes went, others were refused or only partly removed
        NoneRemoved, // nothing went: each item was refused or failed before freeing any byte
    };

    Result result = Result::AllRemoved;
    int remainingCount = 0; // items refused, failed or only partly removed
    QString firstReason; // the cleaner's reason for the first of them; may be empty
    QString firstItem; // the first of them as the cleaning named it; may be empty
    // Of them, those a rule or a check refused before anything of them was removed.
    int untouchedCount = 0;
    bool isFirstUntouched = false;

    bool operator==(const CleanSummary &) const = default;
};

// The state of one flow of the view model: nothing scanned yet, scanning, showing results,
// cleaning, or complete with the bytes the cleaning freed and what it could not remove. A plain
// value; two states are equal when they are the same case and, for complete, carry the same
// amount and summary.
class ScanFlowState
{
    Q_GADGET
    Q_PROPERTY(Case kind READ kind)
    Q_PROPERTY(qint64 freed READ freed)

public:
    enum class Case { Idle, Scanning, Results, Cleaning, Complete };
    Q_ENUM(Case)

    // A default state is idle, as every flow starts.
    ScanFlowState() = default;

    static ScanFlowState idle() { return ScanFlowState(Case::Idle, 0); }
    static ScanFlowState scanning() { return ScanFlowState(Case::Scanning, 0); }
    static ScanFlowState results() { return ScanFlowState(Case::Results, 0); }
    static ScanFlowState cleaning() { return ScanFlowState(Case::Cleaning, 0); }
    static ScanFlowState complete(std::int64_t freed, CleanSummary summary = {})
    {
        ScanFlowState state(Case::Complete, freed);
        state.m_summary = std::move(summary);
        return state;
    }

    Case kind() const { return m_kind; }
    // The bytes a finished cleaning freed; 0 in every other case.
    qint64 freed() const { return m_freed; }
    // What a finished cleaning could not remove; every item removed in every other case.
    const CleanSummary &cleanSummary() const { return m_summary; }

    bool isIdle() const { return m_kind == Case::Idle; }
    bool isScanning() const { return m_kind == Case::Scanning; }
    bool isResults() const { return m_kind == Case::Results; }
    bool isCleaning() const { return m_kind == Case::Cleaning; }
    bool isComplete() const { return m_kind == Case::Complete; }

    bool operator==(const ScanFlowState &) const = default;

private:
    ScanFlowState(Case kind, std::int64_t freed)
        : m_kind(kind)
        , m_freed(freed)
    {
    }

    Case m_kind = Case::Idle;
    qint64 m_freed = 0;
    CleanSummary m_summary;
};
