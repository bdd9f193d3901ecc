#pragma once

#include <QList>
#include <QWidget>

// The dark bar along the bottom of a results screen: its items side by side (vertically centred,
// 12 points apart), padded 20 points left and right and 14 top and bottom, over the bar colour
// with a faint line along its top edge. Capsule buttons are placed by their capsules, so their
// shadow room does not widen the gaps, and always keep their whole width; any other item (a
// summary) gets what the buttons leave, up to its hint, and must elide or wrap below it. A
// stretch takes the space left over. GUI thread only; items are reparented to the bar and owned
// by it.
class DarkBottomBar : public QWidget
{
    Q_OBJECT
public:
    explicit DarkBottomBar(QWidget *parent = nullptr);

    void addWidget(QWidget *widget);
    void addStretch();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void layOut();

    struct Item
    {
        QWidget *widget; // null for a stretch; owned by this bar through the Qt parent
    };
    QList<Item> m_items;
};
