#pragma once

#include "model/CleanupItem.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <string>

class AnimatedCountUp;
class CachesSource;
class CategoryRow;
class DarkBottomBar;
class GlassCard;
class MiniBarChart;
class PrimaryActionButton;
class MiddleElidedLabel;
class QLabel;
class QVBoxLayout;
class SecondaryActionButton;

// The developer-caches screen of the results state. With findings: the total found, the safety
// note, a bar chart of the categories (two or more), Select All / Deselect All, one CategoryRow per
// category, and a bottom bar with the totals, the time estimate, "Scan Again" and "Clean Selected".
// Without: the stopped layout after a stopped scan, the unmeasured state when a tool's data could
// not be measured (never "clean" then), else the clean-system state. A line for each tool whose
// data could not be measured shows in the results layout too. It reads the view model through the
// section's source and writes only the items' selection; it raises the clean confirmation (the
// window's alert then cleans) and starts scans through the source. Fades in each time it is
// created. GUI thread only.
class ResultsView : public QWidget
{
    Q_OBJECT
public:
    enum class Layout { Results, Stopped, Unmeasured, Clean };

    // `source` is not owned and outlives the screen; `home` is the folder shown as "~".
    ResultsView(CachesSource *source, const std::string &home, QWidget *parent = nullptr);

    Layout layout() const { return m_layout; }
    qreal contentOpacity() const { return m_opacity; }

    void selectAll();
    void deselectAll();
    void cleanSelected();

    // The pieces of the results layout, for tests and the gallery; null in the other layouts.
    AnimatedCountUp *totalAmount() const { return m_total; }
    QLabel *categoryCountLabel() const { return m_categoryCount; }
    MiniBarChart *chart() const { return m_chart; }
    QList<CategoryRow *> categoryRows() const { return m_rows; }
    MiddleElidedLabel *totalLabel() const { return m_totalLine; }
    MiddleElidedLabel *selectedLabel() const { return m_selectedLine; }
    MiddleElidedLabel *estimateLabel() const { return m_estimateLine; }
    PrimaryActionButton *cleanButton() const { return m_cleanButton; }
    QWidget *content() const { return m_content; }
    // The lines saying which data could not be measured, in the results and unmeasured layouts.
    QList<QLabel *> unmeasuredNotes() const { return m_notes; }

    // What the safety card says for a selection. With nothing but caches selected, the promise
    // that only caches go; with an item that is more than a cache (a tool, an environment, a
    // virtual machine, the volumes' data), no promise of caches alone, but those items' names.
    struct SafetyNote
    {
        QString title;
        QStringList points; // in order
        bool isOnlyCaches = true;
        bool operator==(const SafetyNote &) const = default;
    };
    static SafetyNote safetyNote(const CleanupItemList &selected);
    // The card's texts as shown now.
    const SafetyNote &shownSafetyNote() const { return m_safety; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    QWidget *buildResults();
    QWidget *makeScanAgainButton(QWidget *parent);
    // The clean-system state, or with notes of data that could not be measured, the unmeasured
    // state.
    QWidget *buildNothingFound();
    QWidget *buildNotes();
    QWidget *buildHeader();
    QWidget *buildSafetyCard();
    void fillSafetyCard();
    QWidget *buildSelectionBar();
    QWidget *buildBottomBar();
    void refreshTotals();
    void setEverySelected(bool selected);
    void setOpacity(qreal opacity);
    std::int64_t total() const;

    CachesSource *m_source; // not owned; outlives the screen
    std::string m_home;
    QVBoxLayout *m_stack; // owned by this widget
    QWidget *m_content = nullptr; // owned by this widget
    Layout m_layout = Layout::Clean;
    qreal m_opacity = 0;
    bool m_batching = false;

    // Parts of the results layout, owned through m_content; null in the other layouts.
    AnimatedCountUp *m_total = nullptr;
    GlassCard *m_safetyCard = nullptr;
    QWidget *m_safetyBody = nullptr; // owned by m_safetyCard, replaced when the note changes
    SafetyNote m_safety;
    QLabel *m_categoryCount = nullptr;
    MiniBarChart *m_chart = nullptr;
    QList<CategoryRow *> m_rows;
    MiddleElidedLabel *m_totalLine = nullptr;
    MiddleElidedLabel *m_selectedLine = nullptr;
    MiddleElidedLabel *m_estimateLine = nullptr;
    PrimaryActionButton *m_cleanButton = nullptr;
    DarkBottomBar *m_bar = nullptr;
    QList<QLabel *> m_notes;
};
