#pragma once

#include <QList>
#include <QWidget>

// The dark bar along the bottom of a results screen: its items side by side (vertically centred,
// 12 points apart), padded 20 points left and right and 14 top and bottom, over the bar colour
// with a faint line along its top edge. Capsule buttons are placed by their capsules, so their
// shadow room does not widen the gaps, and always keep their whole width. Any other item (a
// summary) keeps its whole width too: where the buttons leave it too little room, the summaries
// take a row of their own above the buttons, and only a summary wider than the whole bar must
// elide or wrap. A stretch takes the space left over in its row. GUI thread only; items are
// reparented to the bar and owned by it.
class DarkBottomBar : public QWidget
{
    Q_OBJECT
public:
    explicit DarkBottomBar(QWidget *parent = nullptr);

    void addWidget(QWidget *widget);
    void addStretch();
    // For an owner that changed what an item shows while the bar may be hidden (a hidden bar
    // hears of no change): measures the items again and lays them out.
    void itemsChanged();

    // Whether the summaries stand in a row of their own above the buttons.
    bool isStacked() const { return m_stacked; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    enum class Part { All, Summaries, Buttons };

    void layOut();
    void placeRow(Part part, int centreY);
    int rowWidth(Part part) const;
    int rowHeight(Part part) const;
    bool isShown(const QWidget *widget, Part part) const;

    struct Item
    {
        QWidget *widget; // null for a stretch; owned by this bar through the Qt parent
    };
    QList<Item> m_items;
    bool m_stacked = false;
};
