#pragma once

#include "ui/analysis/DuplicateSelection.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <string>

class AnimatedCountUp;
class DuplicateGroupListView;
class FileManagerReveal;
class PrimaryActionButton;
class QGraphicsOpacityEffect;
class QLabel;
class SecondaryActionButton;

// The duplicates results: with groups, the header (group count and the wasted space counting up),
// the selection bar ("Select All Extras", "Deselect All", "n files in m groups"), the card list
// and a bottom bar with the totals, "Scan Again" and "Delete Selected" (dimmed and deaf while
// nothing is selected); without groups, the stopped layout after a stopped scan or the "No
// duplicates found" state. Fades in each time it comes on screen. A selection walk writes many
// copies and recomputes the totals once. It deletes nothing: "Delete Selected" asks for the
// confirmation through `Actions::requestDelete`. GUI thread only.
class DuplicatesView : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> startScan; // "Find Duplicates" and both "Scan Again"
        std::function<void()> requestDelete; // raises the confirmation
    };

    // `reveal` is not owned and outlives the view; `now` gives the clock for the copies' ages.
    DuplicatesView(Actions actions, FileManagerReveal *reveal, std::string home,
        std::function<QDateTime()> now = &QDateTime::currentDateTime, QWidget *parent = nullptr);

    void setGroups(const DuplicateGroups &groups);
    void setStoppedEarly(bool stoppedEarly);

    enum class Content { List, Stopped, NoDuplicates };
    Content content() const { return m_content; }

    void selectAllExtras();
    void deselectAllDuplicates();
    void deleteSelected();

    DuplicateTotals totals() const { return m_totals; }
    qreal contentOpacity() const { return m_opacity; }
    // Present only in the list layout.
    DuplicateGroupListView *list() const { return m_list; }
    PrimaryActionButton *deleteButton() const { return m_delete; }
    QWidget *contentWidget() const { return m_current; }
    // The texts as shown: header line, selection bar count, bottom bar lines.
    QString headerLine() const;
    QString selectionCountLine() const;
    QString wastedLine() const;
    QString selectedLine() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    QWidget *buildList();
    void refreshTotals();

    Actions m_actions;
    FileManagerReveal *m_reveal; // not owned; the window's file-manager reveal
    std::string m_home;
    std::function<QDateTime()> m_now;
    DuplicateGroups m_groups;
    bool m_stoppedEarly = false;
    Content m_content = Content::NoDuplicates;
    DuplicateTotals m_totals;
    qreal m_opacity = 0;
    bool m_hasAppeared = false;

    // Owned through the Qt parent chain; the list layout's parts are null in the other layouts.
    QWidget *m_current = nullptr;
    QGraphicsOpacityEffect *m_fade = nullptr;
    DuplicateGroupListView *m_list = nullptr;
    QLabel *m_headerLine = nullptr;
    QLabel *m_countLine = nullptr;
    AnimatedCountUp *m_countUp = nullptr;
    QWidget *m_totalsBlock = nullptr;
    PrimaryActionButton *m_delete = nullptr;
};
