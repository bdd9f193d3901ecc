#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>

// The small bar chart of the results: one column per item sharing the width equally, each with
// its amount, a gradient bar as high as its share of the largest value (60 points for the
// largest, never under 4) and its label. When it comes on screen the amounts fade in and the bars
// grow from nothing one after another, left to right. GUI thread only.
class MiniBarChart : public QWidget
{
    Q_OBJECT
public:
    struct Item
    {
        QString label;
        std::int64_t value;
        QList<QColor> colors; // bottom colour, then top colour
    };

    explicit MiniBarChart(QList<Item> items, QWidget *parent = nullptr);

    void setItems(QList<Item> items);
    const QList<Item> &items() const { return m_items; }

    // A bar's full height for `value` when the largest value is `largest`.
    static qreal barHeight(std::int64_t value, std::int64_t largest);
    static constexpr int ChartHeight = 90;

    struct Column
    {
        QRectF bounds;
        QRectF bar; // at its full height
        qreal valueBaseline;
        qreal labelBaseline;
    };
    QList<Column> columnsFor(const QSize &size) const;
    // How far column `index` has grown, 0 to 1 (a spring may pass 1 briefly).
    qreal growth(qsizetype index) const;

    // An amount as a column `width` wide shows it: never cut, but with fewer digits or in a
    // smaller face when the whole one does not fit.
    struct Amount
    {
        QString text;
        QFont font;
    };
    static Amount amountFor(std::int64_t bytes, qreal width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Item> m_items;
    QList<qreal> m_growth;
    bool m_hasAppeared = false;
};
