#include "ui/analysis/DiskDashboardView.h"

#include "platform/ByteCountFormatter.h"
#include "ui/analysis/DiskCategoryCard.h"
#include "ui/analysis/DiskDonutChart.h"
#include "ui/analysis/DiskLegend.h"
#include "ui/analysis/DiskLegendGrid.h"
#include "ui/analysis/PlainLabel.h"
#include "ui/analysis/StorageBar.h"
#include "ui/common/ActionButtons.h"
#include "ui/common/DarkBottomBar.h"
#include "ui/common/Drawing.h"
#include "ui/common/GlassCard.h"
#include "ui/common/Palette.h"
#include "ui/common/TransparentScrollArea.h"
#include "ui/common/Typography.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

class Hairline : public QWidget
{
public:
    Hairline() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Palette::hairline());
    }
};

// The row under the storage bar: a dot and "Label: amount" per entry, 16 points apart.
class StorageLegend : public QWidget
{
public:
    explicit StorageLegend(std::vector<StorageLegendEntry> entries)
        : m_entries(std::move(entries))
    {
        setFixedHeight(qCeil(QFontMetricsF(textFont(TextStyle::Legend)).height()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetricsF metrics(textFont(TextStyle::Legend));
        const qreal mid = height() / 2.0;
        qreal x = 0;
        for (const StorageLegendEntry &entry : m_entries) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(entry.color);
            painter.drawEllipse(QPointF(x + 4, mid), 4, 4);
            x += 8 + 6;
            const QString text = storageLegendText(entry);
            painter.setFont(textFont(TextStyle::Legend));
            painter.setPen(Palette::textSecondary());
            painter.drawText(QPointF(x, mid + (metrics.ascent() - metrics.descent()) / 2), text);
            x += textWidth(text, textFont(TextStyle::Legend)) + 16;
        }
    }

private:
    std::vector<StorageLegendEntry> m_entries;
};

// The bottom bar's two lines of totals.
class DiskTotals : public QWidget
{
public:
    explicit DiskTotals(const DiskSpaceInfo &info)
        : m_disk(diskTotalText(info))
        , m_free(diskFreeText(info))
    {
        const qreal width = std::max(textWidth(m_disk, textFont(TextStyle::RowTitle)),
            textWidth(m_free, textFont(TextStyle::Detail)));
        m_size = QSize(qCeil(width) + 1,
            qCeil(QFontMetricsF(textFont(TextStyle::RowTitle)).height() + 2
                + QFontMetricsF(textFont(TextStyle::Detail)).height()));
        setFixedSize(m_size);
    }
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QFontMetricsF disk(textFont(TextStyle::RowTitle));
        painter.setFont(textFont(TextStyle::RowTitle));
        painter.setPen(Qt::white);
        painter.drawText(QPointF(0, disk.ascent()), m_disk);
        painter.setFont(textFont(TextStyle::Detail));
        painter.setPen(Palette::textSecondary());
        painter.drawText(
            QPointF(0, disk.height() + 2 + QFontMetricsF(textFont(TextStyle::Detail)).ascent()),
            m_free);
    }

private:
    QString m_disk;
    QString m_free;
    QSize m_size;
};

} // namespace

void DiskDashboardView::placeCards(int columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (DiskCategoryCard *card : std::as_const(m_cards))
        m_grid->removeWidget(card);
    for (qsizetype index = 0; index < m_cards.size(); ++index)
        m_grid->addWidget(
            m_cards[index], static_cast<int>(index) / columns, static_cast<int>(index) % columns);
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, columns > 1 ? 1 : 0);
}

void DiskDashboardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Two columns while half the grid keeps every card's name, amount and share whole.
    int widest = 0;
    for (const DiskCategoryCard *card : std::as_const(m_cards))
        widest = std::max(widest, card->minimumSizeHint().width());
    const int room = width() - m_scroll->verticalScrollBar()->sizeHint().width() - m_gridInsets;
    placeCards(2 * widest + m_grid->horizontalSpacing() <= room ? 2 : 1);
}

QString diskTotalText(const DiskSpaceInfo &info)
{
    return QStringLiteral("Disk: ") + formatByteCount(info.totalCapacity);
}

QString diskFreeText(const DiskSpaceInfo &info)
{
    return QStringLiteral("Free: ") + formatByteCount(info.freeSpace);
}

DiskDashboardView::DiskDashboardView(const DiskSpaceInfo &info, CategoryHighlight *highlight,
    FileManagerReveal *reveal, const std::string &home, std::function<void()> onRefresh,
    QWidget *parent)
    : QWidget(parent)
    , m_chart(new DiskDonutChart(info, highlight))
    , m_legend(new DiskLegendGrid(info, highlight))
    , m_bar(new StorageBar(info, highlight))
    , m_refresh(new SecondaryActionButton(
          QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise"), std::move(onRefresh)))
{
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    // The cards' shadows need room beyond their outlines: the margins and gaps are the design's
    // 24 points less that room, so the outlines sit 24 points from the edges and each other.
    const QMargins shadow = GlassCard::visualMargins();
    column->setContentsMargins(24 - shadow.left(), 24 - shadow.top(), 24 - shadow.right(), 24);
    column->setSpacing(0);

    auto *chartCard = new GlassCard(20, 14);
    chartCard->contentLayout()->setSpacing(20);
    m_chart->setFixedHeight(240);
    chartCard->contentLayout()->addWidget(m_chart);
    chartCard->contentLayout()->addWidget(new Hairline);
    chartCard->contentLayout()->addWidget(m_legend);
    column->addWidget(chartCard);
    column->addSpacing(24 - shadow.top() - shadow.bottom());

    auto *storageCard = new GlassCard(16, 14);
    storageCard->contentLayout()->setSpacing(12);
    storageCard->contentLayout()->addWidget(
        plainLabel(QStringLiteral("Storage Overview"), textFont(TextStyle::CardName), Qt::white));
    storageCard->contentLayout()->addWidget(m_bar);
    storageCard->contentLayout()->addWidget(new StorageLegend(storageLegendEntries(info)));
    column->addWidget(storageCard);
    column->addSpacing(24 - shadow.bottom());

    const QMargins cardShadow = DiskCategoryCard::visualMargins();
    auto *categoriesTitle
        = plainLabel(QStringLiteral("Categories"), textFont(TextStyle::CardName), Qt::white);
    categoriesTitle->setContentsMargins(shadow.left(), 0, shadow.right(), 0);
    column->addWidget(categoriesTitle);
    column->addSpacing(12 - cardShadow.top());
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(
        shadow.left() - cardShadow.left(), 0, shadow.right() - cardShadow.right(), 0);
    m_grid->setHorizontalSpacing(12 - cardShadow.left() - cardShadow.right());
    m_grid->setVerticalSpacing(std::max(0, 12 - cardShadow.top() - cardShadow.bottom()));
    // The column's margins and the grid's own: the cards' outlines stand 24 points in.
    m_gridInsets = 48 - cardShadow.left() - cardShadow.right();
    for (const DiskSpaceCategory &category : info.categories)
        m_cards.append(
            new DiskCategoryCard(category, info.totalCapacity, highlight, reveal, home, content));
    placeCards(2);
    column->addLayout(m_grid);
    column->addStretch(1);

    m_scroll = transparentScrollArea(content, this);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    root->addWidget(m_scroll, 1);

    auto *bar = new DarkBottomBar;
    bar->addWidget(new DiskTotals(info));
    bar->addStretch();
    bar->addWidget(m_refresh);
    root->addWidget(bar);
}
