#pragma once

#include "ui/common/RowListView.h"
#include "ui/tools/ResultsHeader.h"
#include "ui/tools/ToolSection.h"

#include "ui/common/ScreenSlot.h"
#include "ui/tools/RecordWatcher.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

#include <string>

class CleanStateView;
class FileManagerReveal;
class ItemRowModel;
class PrimaryActionButton;
class QAbstractItemModel;
class QGraphicsOpacityEffect;
class ScanStoppedEmptyLayout;
class SecondaryActionButton;
class ToolFlowSource;
class TotalsLabel;

// The frame of the three tool results screens. It fades in each time it comes on screen and
// shows one of three contents, chosen afresh whenever the found list or the stopped flag
// changes: the results (the scrolling list with its header over the dark bottom bar) while
// anything was found, else the stopped-early layout after a stopped scan, else the clean state.
// Each section fills the frame with its texts, list, sums and selection walks (the subclasses).
// The screen deletes nothing: it writes selections and options through its source and asks for
// the clean confirmation. GUI thread only.
class ToolResultsView : public QWidget
{
    Q_OBJECT
public:
    enum class Content { Results, StoppedEarly, CleanState };

    Content content() const { return m_content; }
    qreal fadeOpacity() const { return m_opacity; }

    // Parts of the results content (null while another content shows).
    ResultsHeader *header() const { return m_header; }
    RowListView *list() const { return m_list; }
    TotalsLabel *totals() const { return m_totals; }
    PrimaryActionButton *deleteButton() const { return m_delete; }
    SecondaryActionButton *scanAgainButton() const { return m_scanAgain; }
    // The other contents (null while not shown).
    ScanStoppedEmptyLayout *stoppedLayout() const { return m_stopped; }
    CleanStateView *cleanState() const { return m_clean; }

    // The frame's actions, as the buttons run them.
    void selectAll();
    void deselectAll();
    void deleteSelected();

protected:
    // `source`, `reveal` not owned; both outlive the screen. `home` is the folder shown as "~".
    ToolResultsView(ToolSection section, ToolFlowSource *source, FileManagerReveal *reveal,
        std::string home, QWidget *parent);

    // Builds the frame's first content; subclasses call it at the end of their constructor.
    void initialise();

    virtual bool hasFindings() const = 0;
    virtual ResultsHeader::Options headerOptions() const = 0;
    virtual QAbstractItemModel *rowModel() = 0;
    virtual const RowDelegate *rowDelegate() const = 0;
    virtual QString cleanMessage() const;
    // Reads the row list again (the found list or an option changed).
    virtual void refreshList() = 0;
    // Recomputes the counts, sums and the delete button from the source, once.
    virtual void refreshTotals() = 0;
    // Writes the selection of the walked records; the frame recomputes once after.
    virtual void walk(bool select) = 0;
    virtual void rowClicked(int row, RowDelegate::Part part) = 0;
    // Follows the records of the rows in view.
    virtual void watchRows(int first, int last) = 0;
    // Pushes the source's options into the header's controls.
    virtual void showOptions() = 0;
    // Whether the section's selected list (what its delete button would take) holds anything.
    virtual bool hasSelection() const = 0;
    // The selected size and whether anything is selected, from one read of the selected list.
    virtual std::pair<std::int64_t, bool> selection() const = 0;
    // The bottom bar's "Selected" line for that selection, if any.
    virtual std::optional<QString> selectionLine(
        std::int64_t selectedSize, bool hasSelection, std::int64_t amount) const;

    // Shared pieces for the subclasses. Shows the amount and the selection's sums.
    void showSelection(std::int64_t amount);
    void reveal(const std::string &path);
    // A click on a large-file or node_modules row: the row flips its record's selection (the sums
    // recomputed once), the reveal button shows the record in the file manager.
    void itemRowClicked(ItemRowModel &model, int row, RowDelegate::Part part);
    // Follows the records of `model`'s rows `first` to `last`.
    template <typename Model> void watchModelRows(const Model &model, int first, int last);
    RecordWatcher *watcher() const { return m_watcher; }
    const std::string &home() const { return m_home; }
    ToolFlowSource *flowSource() const { return m_source; }

    void showEvent(QShowEvent *event) override;

private:
    // Shows the content the found list and the stopped flag call for; true when it built one.
    bool switchContent();
    QWidget *buildResults();
    void onItemsChanged();
    void onOptionsChanged();

    ToolSection m_section;
    ToolFlowSource *m_source; // not owned
    FileManagerReveal *m_reveal; // not owned
    std::string m_home;
    RecordWatcher *m_watcher; // owned by this widget
    Content m_content = Content::CleanState;
    bool m_hasContent = false;
    qreal m_opacity = 0;
    QGraphicsOpacityEffect *m_fade = nullptr; // owned by this widget while fading
    ScreenSlot m_body; // the current content
    ResultsHeader *m_header = nullptr; // owned by the list
    RowListView *m_list = nullptr; // owned by the body
    TotalsLabel *m_totals = nullptr; // owned by the bottom bar
    SecondaryActionButton *m_scanAgain = nullptr; // owned by the bottom bar
    PrimaryActionButton *m_delete = nullptr; // owned by the bottom bar
    ScanStoppedEmptyLayout *m_stopped = nullptr; // is the body when shown
    CleanStateView *m_clean = nullptr; // is the body when shown
};

template <typename Model>
void ToolResultsView::watchModelRows(const Model &model, int first, int last)
{
    m_watcher->watch(model.items().mid(first, std::max(0, last - first + 1)));
}
