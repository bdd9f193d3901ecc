#include "ui/caches/MiniBarChart.h"

#include "platform/ByteCountFormatter.h"
#include "ui/common/Drawing.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/Typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QShowEvent>

#include <algorithm>

namespace {

constexpr qreal FullBar = 60;
constexpr qreal MinimumBar = 4;
constexpr qreal ColumnSpacing = 6;
constexpr qreal StackSpacing = 4;

} // namespace

MiniBarChart::MiniBarChart(QList<Item> items, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("miniBarChart"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setItems(std::move(items));
}

void MiniBarChart::setItems(QList<Item> items)
{
    m_items = std::move(items);
    // Columns that already grew stay grown; new ones start from nothing until the chart appears.
    const qreal start = m_hasAppeared ? 1.0 : 0.0;
    while (m_growth.size() < m_items.size())
        m_growth.append(start);
    m_growth.resize(m_items.size());
    update();
}

qreal MiniBarChart::barHeight(std::int64_t value, std::int64_t largest)
{
    const double top = largest > 0 ? static_cast<double>(largest) : 0.0;
    const double share = top > 0 ? static_cast<double>(value) / top : 0.0;
    return std::max(MinimumBar, share * FullBar);
}

qreal MiniBarChart::growth(qsizetype index) const
{
    return index >= 0 && index < m_growth.size() ? m_growth[index] : 0;
}

QSize MiniBarChart::sizeHint() const
{
    return QSize(static_cast<int>(m_items.size()) * 40, ChartHeight);
}

QSize MiniBarChart::minimumSizeHint() const
{
    return QSize(0, ChartHeight);
}

QList<MiniBarChart::Column> MiniBarChart::columnsFor(const QSize &size) const
{
    QList<Column> columns;
    const qsizetype count = m_items.size();
    if (count == 0)
        return columns;
    std::int64_t largest = 0;
    for (const Item &item : m_items)
        largest = std::max(largest, item.value);
    const qreal width = (size.width() - ColumnSpacing * static_cast<qreal>(count - 1))
        / static_cast<qreal>(count);
    const QFontMetricsF value(textFont(TextStyle::ChartValue));
    const QFontMetricsF label(textFont(TextStyle::ChartLabel));
    const qreal bottom = size.height();
    for (qsizetype i = 0; i < count; ++i) {
        Column column;
        const qreal left = static_cast<qreal>(i) * (width + ColumnSpacing);
        column.bounds = QRectF(left, 0, width, size.height());
        column.labelBaseline = bottom - label.descent();
        const qreal barBottom = bottom - label.height() - StackSpacing;
        const qreal height = barHeight(m_items[i].value, largest);
        column.bar = QRectF(left, barBottom - height, width, height);
        column.valueBaseline = column.bar.top() - StackSpacing - value.descent();
        columns.append(column);
    }
    return columns;
}

void MiniBarChart::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_hasAppeared)
        return;
    m_hasAppeared = true;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        Motion::animate(this, QStringLiteral("grow%1").arg(i),
            Motion::spring(0.5, 0.7).delayed(0.06 * static_cast<double>(i)), 0, 1,
            [this, i](double value) {
                if (i < m_growth.size())
                    m_growth[i] = value;
                update();
            });
    }
}

void MiniBarChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<Column> columns = columnsFor(size());
    const QFont value = textFont(TextStyle::ChartValue);
    const QFont label = textFont(TextStyle::ChartLabel);
    const QFontMetricsF labelMetrics(label);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const Column &column = columns[i];
        const Item &item = m_items[i];
        const qreal grown = std::max(0.0, growth(i));

        // The bar grows up from its base; its amount rides on top of it.
        const qreal height = column.bar.height() * grown;
        const QRectF bar(
            column.bar.left(), column.bar.bottom() - height, column.bar.width(), height);
        if (height > 0) {
            painter.setPen(Qt::NoPen);
            QLinearGradient fill = verticalGradient(bar, item.colors);
            // The first colour is at the base.
            fill.setStart(bar.center().x(), bar.bottom());
            fill.setFinalStop(bar.center().x(), bar.top());
            painter.setBrush(fill);
            const qreal radius = std::min<qreal>(4, std::min(bar.width(), bar.height()) / 2);
            painter.drawRoundedRect(bar, radius, radius);
        }

        painter.save();
        painter.setOpacity(std::clamp(grown, 0.0, 1.0));
        painter.setFont(value);
        painter.setPen(Palette::textSecondary());
        const QString amount
            = elideMiddle(formatByteCount(item.value), value, column.bounds.width());
        painter.drawText(QPointF(column.bounds.center().x() - textWidth(amount, value) / 2,
                             bar.top() - StackSpacing - QFontMetricsF(value).descent()),
            amount);
        painter.restore();

        painter.setFont(label);
        painter.setPen(Palette::textTertiary());
        const QString text
            = labelMetrics.elidedText(item.label, Qt::ElideRight, column.bounds.width());
        painter.drawText(
            QPointF(column.bounds.center().x() - labelMetrics.horizontalAdvance(text) / 2,
                column.labelBaseline),
            text);
    }
}
