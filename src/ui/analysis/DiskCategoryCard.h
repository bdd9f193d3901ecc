#pragma once

#include "analysis/DiskSpaceService.h"

#include "ui/analysis/CategoryPathsPopover.h"

#include <QPointer>
#include <QWidget>

#include <string>

class CategoryHighlight;
class FileManagerReveal;

// One card of the dashboard's category grid: the category's icon, name, size (in its colours) and
// share of the disk, and a button that opens the paths popover. Pointing at the card sets the
// shared highlight and grows the card to 1.01; a highlighted card (pointed at here or anywhere
// else) takes the hover fill and a border in its first colour. The card is larger than its
// outline by visualMargins() so its shadow and growth have room. GUI thread only.
class DiskCategoryCard : public QWidget
{
    Q_OBJECT
public:
    // `highlight` and `reveal` are not owned and outlive the card. `home` shortens the paths.
    DiskCategoryCard(const DiskSpaceCategory &category, std::int64_t totalDisk,
        CategoryHighlight *highlight, FileManagerReveal *reveal, std::string home,
        QWidget *parent = nullptr);

    const DiskSpaceCategory &category() const { return m_category; }
    bool isHighlighted() const;
    bool isHovered() const { return m_isHovered; }
    qreal scale() const { return m_scale; }
    // The popover while it is open, else null.
    CategoryPathsPopover *popover() const { return m_popover; }
    bool showPopover() const;
    void setShowPopover(bool show);

    static QMargins visualMargins() { return QMargins(6, 4, 6, 10); }
    QRectF cardRect() const;
    // The paths button's square inside the widget.
    QRectF pathsButtonRect() const;
    // "12.3%": the category's share of the disk, 0.0% for a disk of no capacity.
    QString shareText() const;
    // The name as drawn at the card's width: whole at its minimum width or wider.
    QString shownName() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setHovered(bool hovered);
    // Where the share begins and where the name and amount begin, at the card's width.
    qreal shareLeft() const;
    qreal textLeft() const;

    DiskSpaceCategory m_category;
    std::int64_t m_totalDisk;
    CategoryHighlight *m_highlight; // not owned; the screen's shared highlight
    FileManagerReveal *m_reveal; // not owned; the window's file-manager reveal
    std::string m_home;
    bool m_isHovered = false;
    qreal m_scale = 1;
    QPointer<CategoryPathsPopover> m_popover; // a top-level popup, deleted when it closes
};
