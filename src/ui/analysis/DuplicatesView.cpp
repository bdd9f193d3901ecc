/*
 * Shows the results of a duplicate scan as one of three contents: the card list with its header,
 * selection row and bottom bar; the stopped-early empty layout; or the no-duplicates state.
 * setGroups and setStoppedEarly choose the content, and rebuild swaps in a new content widget only
 * when that choice changes. A new list of groups while cards are showing goes straight to the
 * existing list. The list model's selectionChanged drives refreshTotals, which updates the header,
 * count line, count-up, totals block and Delete button. A fade on first show uses an opacity
 * effect that is dropped at full opacity.
 */
#include "ui/analysis/DuplicatesView.h"

#include "ui/analysis/DuplicateGroupListView.h"
#include "ui/analysis/PlainLabel.h"
#include "ui/common/ActionButtons.h"
#include "ui/common/AnimatedCountUp.h"
#include "ui/common/DarkBottomBar.h"
#include "ui/common/Drawing.h"
#include "ui/common/Icons.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/ScanStoppedEmptyLayout.h"
#include "ui/common/Typography.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace {

QList<QColor> tealMint()
{
    return { systemColor(SystemColor::Teal), systemColor(SystemColor::Mint) };
}

// "Wasted: …" over "Selected: …" (the second line only while something is selected).
class TotalsBlock : public QWidget
{
public:
    void setTexts(const QString &wasted, const QString &selected)
    {
        m_wasted = wasted;
        m_selected = selected;
        const qreal width = std::max(textWidth(wasted, textFont(TextStyle::RowTitle)),
            textWidth(selected, textFont(TextStyle::Detail)));
        // The bar lays its items out by their hints: a new hint asks it to place them again.
        m_size = QSize(qCeil(width) + 1,
            qCeil(QFontMetricsF(textFont(TextStyle::RowTitle)).height() + 2
                + QFontMetricsF(textFont(TextStyle::Detail)).height()));
        setFixedSize(m_size);
        updateGeometry();
        update();
    }
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QFontMetricsF wasted(textFont(TextStyle::RowTitle));
        const QFontMetricsF selected(textFont(TextStyle::Detail));
        // A lone line sits in the middle, as a one-line column would.
        const qreal top = m_selected.isEmpty() ? (height() - wasted.height()) / 2 : 0;
        painter.setFont(textFont(TextStyle::RowTitle));
        painter.setPen(Qt::white);
        painter.drawText(QPointF(0, top + wasted.ascent()), m_wasted);
        if (m_selected.isEmpty())
            return;
        painter.setFont(textFont(TextStyle::Detail));
        painter.setPen(Palette::textSecondary());
        // The second line sits under the first plus the same 2-point gap that setTexts counted.
        painter.drawText(QPointF(0, wasted.height() + 2 + selected.ascent()), m_selected);
    }

private:
    QString m_wasted;
    QString m_selected;
    QSize m_size;
};

// The state after a complete scan that found nothing.
class NoDuplicatesState : public QWidget
{
public:
    explicit NoDuplicatesState(std::function<void()> onScan)
        : m_button(new SecondaryActionButton(QStringLiteral("Scan Again"),
            QStringLiteral("arrow.clockwise"), std::move(onScan), this))
    {
        m_button->setObjectName(QStringLiteral("scanAgainButton"));
    }
    SecondaryActionButton *button() const { return m_button; }

protected:
    struct Geometry
    {
        QPointF iconCentre;
        qreal titleBaseline;
        qreal messageTop;
        QPoint buttonTopLeft;
    };
    Geometry layoutFor() const
    {
        const QFontMetricsF title(textFont(TextStyle::ResultsTitle));
        // The block sums the stacked parts: a 120 icon area, 16, the title, 16, the message, 16 +
        // 8, then the button; it is then centred vertically.
        const qreal block = 120 + 16 + title.height() + 16 + m_message.size().height() + 16 + 8
            + m_button->capsuleSize().height();
        const qreal centreX = width() / 2.0;
        qreal y = (height() - block) / 2;
        Geometry g;
        // The icon centre is the middle of its 120-high area.
        g.iconCentre = QPointF(centreX, y + 60);
        y += 120 + 16;
        g.titleBaseline = y + title.ascent();
        y += title.height() + 16;
        g.messageTop = y;
        y += m_message.size().height() + 16 + 8;
        g.buttonTopLeft
            = QPoint(qRound(centreX - m_button->capsuleSize().width() / 2.0), qRound(y));
        return g;
    }
    void resizeEvent(QResizeEvent *event) override
    {
        // The message wraps at 350, or at the view's width when that is narrower; it is set on
        // resize because the width is known only then, and the button is placed below it.
        m_message.setText(QStringLiteral("No duplicate files were found on your system."),
            textFont(TextStyle::Message), std::min<qreal>(350, width()));
        m_button->placeCapsule(layoutFor().buttonTopLeft);
        QWidget::resizeEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Geometry g = layoutFor();
        QRadialGradient glow(g.iconCentre, 60);
        glow.setColorAt(0, withOpacity(Palette::accentGreen(), 0.12));
        // The glow keeps its full tint out to radius 10 and then fades to nothing at 60.
        glow.setColorAt(10.0 / 60.0, withOpacity(Palette::accentGreen(), 0.12));
        glow.setColorAt(1, withOpacity(Palette::accentGreen(), 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(g.iconCentre, 60, 60);
        paintGradientIcon(painter, QRectF(g.iconCentre.x() - 28, g.iconCentre.y() - 28, 56, 56),
            QStringLiteral("checkmark.circle.fill"),
            { Palette::accentGreen(), systemColor(SystemColor::Mint) });
        paintCentredLine(painter, QStringLiteral("No duplicates found"),
            textFont(TextStyle::ResultsTitle), Qt::white, g.iconCentre.x(), g.titleBaseline);
        m_message.paint(painter, g.iconCentre.x(), g.messageTop, Palette::textSecondary());
    }

private:
    SecondaryActionButton *m_button;
    CentredParagraph m_message;
};

} // namespace

DuplicatesView::DuplicatesView(Actions actions, FileManagerReveal *reveal, std::string home,
    std::function<QDateTime()> now, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_reveal(reveal)
    , m_home(std::move(home))
    , m_now(std::move(now))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rebuild();
}

void DuplicatesView::setGroups(const DuplicateGroups &groups)
{
    // Only a change from some groups to some groups keeps the existing list; going to or from
    // empty goes through rebuild, which may switch content.
    const bool hadGroups = !m_groups.isEmpty();
    m_groups = groups;
    if (hadGroups && !groups.isEmpty() && m_list) {
        m_list->setGroups(groups);
        refreshTotals();
        return;
    }
    rebuild();
}

void DuplicatesView::setStoppedEarly(bool stoppedEarly)
{
    if (stoppedEarly == m_stoppedEarly)
        return;
    m_stoppedEarly = stoppedEarly;
    // The flag only chooses between the two empty contents, so nothing is rebuilt while groups are
    // shown.
    if (m_groups.isEmpty())
        rebuild();
}

void DuplicatesView::rebuild()
{
    // Groups win over the stopped flag: a stopped scan that found groups still shows the list.
    const Content content = !m_groups.isEmpty() ? Content::List
        : m_stoppedEarly                        ? Content::Stopped
                                                : Content::NoDuplicates;
    // When the same content is already shown, its widgets stay, keeping the list's scroll position
    // and folded cards.
    if (m_current && content == m_content)
        return;
    m_content = content;
    // The change may come from a button of the old layout ("Scan Again" empties the list, "Find
    // Duplicates" clears the stopped flag): let its click finish before the layout goes.
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    // Cleared so refreshTotals and the selection handlers see no list until buildList sets them
    // again.
    m_list = nullptr;
    m_headerLine = nullptr;
    m_countLine = nullptr;
    m_countUp = nullptr;
    m_totalsBlock = nullptr;
    m_delete = nullptr;
    // Shared by both empty contents; an unset startScan does nothing.
    auto start = [this] {
        if (m_actions.startScan)
            m_actions.startScan();
    };
    switch (content) {
    case Content::List:
        m_current = buildList();
        break;
    case Content::Stopped:
        m_current = new ScanStoppedEmptyLayout(QStringLiteral("doc.on.doc.fill"), tealMint(),
            QStringLiteral("Run a full scan to find duplicate files."),
            QStringLiteral("Find Duplicates"), QStringLiteral("doc.on.doc.fill"), start);
        break;
    case Content::NoDuplicates:
        m_current = new NoDuplicatesState(start);
        break;
    }
    // Before the first show m_opacity is 0, so new content starts hidden under the fade; after the
    // appear animation ends, content goes in with no effect.
    m_fade = new QGraphicsOpacityEffect(m_current);
    m_fade->setOpacity(m_opacity);
    m_current->setGraphicsEffect(m_fade);
    if (m_opacity >= 1.0) {
        m_current->setGraphicsEffect(nullptr);
        m_fade = nullptr;
    }
    layout()->addWidget(m_current);
    // The totals are recomputed for every content, but only the list shows them.
    refreshTotals();
}

QWidget *DuplicatesView::buildList()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *top = new QWidget;
    auto *topColumn = new QVBoxLayout(top);
    // 4 points less on the left, which the header takes back: the first capsule's room ends
    // where the title starts.
    topColumn->setContentsMargins(20, 24, 24, 12);
    topColumn->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 0, 0);
    header->setSpacing(8);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(
        plainLabel(QStringLiteral("Duplicates"), textFont(TextStyle::ResultsTitle), Qt::white));
    m_headerLine = plainLabel(QString(), textFont(TextStyle::Body), Palette::textSecondary());
    titles->addWidget(m_headerLine);
    header->addLayout(titles);
    header->addStretch(1);
    auto *wasted = new QVBoxLayout;
    wasted->setSpacing(2);
    wasted->addWidget(plainLabel(QStringLiteral("Wasted space"), textFont(TextStyle::Control),
                          Palette::textSecondary()),
        0, Qt::AlignRight);
    // Starts at 0 and counts toward the wasted size once refreshTotals sets its target.
    m_countUp = new AnimatedCountUp(0, textFont(TextStyle::Amount), tealMint(), 0.8);
    wasted->addWidget(m_countUp, 0, Qt::AlignRight);
    header->addLayout(wasted);
    // Both columns sit on the bottom edge, so the subtitle lines up with the amount.
    header->setAlignment(titles, Qt::AlignBottom);
    header->setAlignment(wasted, Qt::AlignBottom);
    topColumn->addLayout(header);

    auto *selection = new QHBoxLayout;
    // The capsules carry 4 points of room on each side: 0 spacing puts them 8 points apart.
    selection->setSpacing(0);
    auto *selectAll = new SecondaryActionButton(QStringLiteral("Select All Extras"),
        QStringLiteral("checkmark.circle"), [this] { selectAllExtras(); });
    selectAll->setObjectName(QStringLiteral("selectAllExtrasButton"));
    auto *deselectAll = new SecondaryActionButton(QStringLiteral("Deselect All"),
        QStringLiteral("circle"), [this] { deselectAllDuplicates(); });
    deselectAll->setObjectName(QStringLiteral("deselectAllButton"));
    selection->addWidget(selectAll);
    selection->addWidget(deselectAll);
    selection->addStretch(1);
    m_countLine = plainLabel(QString(), textFont(TextStyle::Detail), Palette::textTertiary());
    selection->addWidget(m_countLine);
    topColumn->addLayout(selection);
    column->addWidget(top);

    m_list = new DuplicateGroupListView(m_reveal, m_home, m_now);
    // The groups go in before the connection is made; rebuild's refreshTotals fills the texts
    // after buildList returns.
    m_list->setGroups(m_groups);
    connect(m_list->groupModel(), &DuplicateGroupListModel::selectionChanged, this,
        &DuplicatesView::refreshTotals);
    column->addWidget(m_list, 1);

    auto *bar = new DarkBottomBar;
    auto *totals = new TotalsBlock;
    m_totalsBlock = totals;
    bar->addWidget(totals);
    bar->addStretch();
    auto *scanAgain = new SecondaryActionButton(
        QStringLiteral("Scan Again"), QStringLiteral("arrow.clockwise"), [this] {
            if (m_actions.startScan)
                m_actions.startScan();
        });
    scanAgain->setObjectName(QStringLiteral("scanAgainButton"));
    bar->addWidget(scanAgain);
    m_delete = new PrimaryActionButton(QStringLiteral("Delete Selected"), QStringLiteral("trash"),
        { Palette::accentBlue(), Palette::accentLightBlue() },
        PrimaryActionButton::Style::Destructive, [this] { deleteSelected(); });
    m_delete->setObjectName(QStringLiteral("deleteSelectedButton"));
    bar->addWidget(m_delete);
    column->addWidget(bar);
    return page;
}

void DuplicatesView::refreshTotals()
{
    m_totals = duplicateTotals(m_groups);
    // Without the list's widgets, only m_totals is updated.
    if (m_content != Content::List || !m_headerLine)
        return;
    m_headerLine->setText(headerLine());
    m_countLine->setText(selectionCountLine());
    m_countUp->setTargetBytes(m_totals.wastedSize);
    // While the list is shown, m_totalsBlock is the TotalsBlock that buildList created.
    static_cast<TotalsBlock *>(m_totalsBlock)->setTexts(wastedLine(), selectedLine());
    const bool any = m_totals.selectedCount > 0;
    // Example: with no copy selected, Delete Selected is dimmed to half opacity and disabled.
    m_delete->setOpacity(any ? 1.0 : 0.5);
    m_delete->setEnabled(any);
}

QString DuplicatesView::headerLine() const
{
    return groupsFoundText(m_totals.groupCount);
}

QString DuplicatesView::selectionCountLine() const
{
    return filesInGroupsText(m_totals.fileCount, m_totals.groupCount);
}

QString DuplicatesView::wastedLine() const
{
    return wastedLineText(m_totals.wastedSize);
}

QString DuplicatesView::selectedLine() const
{
    return selectedLineText(m_totals.selectedSize);
}

void DuplicatesView::selectAllExtras()
{
    if (!m_list)
        return; // no groups, nothing to select
    // The list repaints and reports once, as the walk ends; the totals follow then.
    const DuplicateGroupListModel::SelectionWalk walk(*m_list->groupModel());
    ::selectAllExtras(m_groups);
}

void DuplicatesView::deselectAllDuplicates()
{
    if (!m_list)
        return;
    const DuplicateGroupListModel::SelectionWalk walk(*m_list->groupModel());
    ::deselectAllDuplicates(m_groups);
}

void DuplicatesView::deleteSelected()
{
    // Counted from the records at click time rather than from m_totals, so a request goes out only
    // while some copy is selected.
    if (duplicateTotals(m_groups).selectedCount == 0)
        return;
    if (m_actions.requestDelete)
        m_actions.requestDelete();
}

void DuplicatesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The fade runs on the first show only; later shows stay at full opacity.
    if (m_hasAppeared)
        return;
    m_hasAppeared = true;
    Motion::animate(this, QStringLiteral("appear"), Motion::easeOut(0.3), 0, 1, [this](double v) {
        // Stored even without an effect, so content built mid-fade starts at the current value.
        m_opacity = v;
        if (!m_fade)
            return;
        if (v >= 1.0) {
            // Fully shown: drop the effect, so the list paints straight to the screen.
            m_current->setGraphicsEffect(nullptr);
            m_fade = nullptr;
            return;
        }
        m_fade->setOpacity(v);
    });
}
