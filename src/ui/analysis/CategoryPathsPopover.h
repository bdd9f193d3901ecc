#pragma once

#include "analysis/DiskSpaceService.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class FileManagerReveal;

// One entry of the popover's list: the path as shown ("~" for the home folder at a path boundary)
// and the path itself, which identifies the entry.
struct DisplayPath
{
    QString shortText;
    std::string full;

    bool operator==(const DisplayPath &) const = default;
};
std::vector<DisplayPath> displayPaths(
    const std::vector<std::string> &paths, const std::string &home);

// "User Cache: 1.2 GB", the text "Copy Size" puts on the clipboard.
QString copySizeText(const DiskSpaceCategory &category);

// A flat row of the popover: a symbol, a text shortened in its middle, and an optional trailing
// symbol. It shows the pointing hand through its own cursor, so no cursor is pushed or popped.
class PopoverRowButton : public QAbstractButton
{
    Q_OBJECT
public:
    PopoverRowButton(const QString &symbol, const QString &text, const QString &trailingSymbol,
        bool monospaced, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_text;
    QString m_trailingSymbol;
    bool m_monospaced;
};

// The list of a category's measured folders: a header with its icon, name and size, one row per
// folder (a click opens the folder in the file manager) and "Copy Size" (puts "Name: size" on the
// clipboard). Either action then calls `onDone`, which closes it. Shown as a popup next to the
// card's paths button (a click outside closes it), or embedded for pictures. 280 points wide plus
// its arrow. GUI thread only.
class CategoryPathsPopover : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ArrowWidth = 8;

    // `reveal` is not owned and outlives the popover.
    CategoryPathsPopover(const DiskSpaceCategory &category, const std::string &home,
        FileManagerReveal *reveal, std::function<void()> onDone, QWidget *parent = nullptr);

    QList<PopoverRowButton *> pathRows() const { return m_rows; }
    PopoverRowButton *copySizeButton() const { return m_copy; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DiskSpaceCategory m_category;
    QList<PopoverRowButton *> m_rows; // owned by this widget
    PopoverRowButton *m_copy; // owned by this widget
    int m_headerHeight = 0;
    QList<int> m_dividers; // y of each divider
};
