#pragma once

#include "ui/common/ViewModelFlowSource.h"

#include <cstdint>

class CategoryHighlight;
class QTimer;

// What the Duplicates and Disk Analyzer screens read of the window's view model and call on it.
// Both read the view model's observed state (ScannerViewModelState), so the gallery and tests
// script the screens through that state; the flows' operations are the subclass's:
// ViewModel<Section>Source calls the window's ScannerViewModel, a test records the calls. Each
// passes the state's change signals on as the source's signal for that group. `viewModel` is not
// owned and outlives the source.

class DuplicatesSource : public ObservedFlowSource<FlowSource>
{
    Q_OBJECT
public:
    explicit DuplicatesSource(ScannerViewModelState *viewModel, QObject *parent = nullptr);

    double scanProgress() const;
    QString scanPhase() const;
    std::int64_t filesScanned() const;
    DuplicateFileGroupList groups() const;
    // True after the user stopped the last scan.
    bool isStoppedEarly() const;

signals:
    void groupsChanged();
    void stoppedEarlyChanged();

private:
    QTimer *m_pendingProgress; // owned by this object
};

// The analysis cleans nothing: it never reaches the cleaning or completion state.
class DiskSource : public ObservedFlowSource<FlowSource>
{
    Q_OBJECT
public:
    explicit DiskSource(ScannerViewModelState *viewModel, QObject *parent = nullptr);

    void dismissCompletion() override { }

    double scanProgress() const;
    QString scanLastCategory() const;
    QString scanCurrentPath() const;
    // The last analysis's result; none after a stopped one.
    OptionalDiskSpaceInfo result() const;
    // The hovered category every disk screen shares, kept in the view model.
    CategoryHighlight *highlight() const { return m_highlight; }

signals:
    void resultChanged(); // every result is a new one, even an equal one

private:
    CategoryHighlight *m_highlight; // owned by this object
};

// The two sources over the window's view model.
class ViewModelDuplicatesSource final : public DuplicatesSource
{
    Q_OBJECT
public:
    explicit ViewModelDuplicatesSource(ScannerViewModel *viewModel, QObject *parent = nullptr);

    void start() override;
    void stop() override;
    void dismissCompletion() override;

private:
    ScannerViewModel *m_viewModel; // not owned
};

class ViewModelDiskSource final : public DiskSource
{
    Q_OBJECT
public:
    explicit ViewModelDiskSource(ScannerViewModel *viewModel, QObject *parent = nullptr);

    void start() override;
    void stop() override;

private:
    ScannerViewModel *m_viewModel; // not owned
};
