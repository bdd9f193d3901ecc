#include "ui/common/CompletionView.h"

#include "ui/common/ActionButtons.h"
#include "ui/common/AnimatedCountUp.h"
#include "ui/common/CountText.h"
#include "ui/common/Drawing.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/ProgressRing.h"
#include "ui/common/Typography.h"

#include <QFontMetricsF>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>

namespace {

constexpr qreal GlowSide = 180;
constexpr qreal RingSize = 110;
constexpr qreal GroupPadding = 28;
constexpr qreal TextSpacing = 12;
constexpr qreal TextPadding = 36;
constexpr qreal ButtonSpacing = 12;
constexpr qreal RowSpacing = 8;
constexpr int ShortfallMaxWidth = 420;
constexpr int ShortfallMargin = 24;

bool isEverythingRemoved(const CleanSummary &summary)
{
    return summary.result == CleanSummary::Result::AllRemoved;
}

// Green for a cleaning that removed everything; amber for one that left items behind.
QList<QColor> colorsFor(const CleanSummary &summary)
{
    if (isEverythingRemoved(summary))
        return { Palette::accentGreen(), systemColor(SystemColor::Mint) };
    return { Palette::accentAmber(), systemColor(SystemColor::Orange) };
}

} // namespace

QString CompletionView::titleFor(const CleanSummary &summary)
{
    switch (summary.result) {
    case CleanSummary::Result::AllRemoved:
        break;
    case CleanSummary::Result::SomeRemain:
        return tr("Cleanup Incomplete");
    case CleanSummary::Result::NoneRemoved:
        return tr("Cleanup Failed");
    }
    return tr("Cleanup Complete");
}

QString CompletionView::shortfallTextFor(const CleanSummary &summary)
{
    if (isEverythingRemoved(summary))
        return {};
    const QString &reason = summary.firstReason;
    if (summary.firstItem.isEmpty()) {
        const QString count
            = countText(summary.remainingCount, QStringLiteral("item"), QStringLiteral("items"))
            + QStringLiteral(" could not be removed completely");
        if (reason.isEmpty())
            return count + QLatin1Char('.');
        // The cleaner words its reasons as the system does, in lower case mid-sentence.
        return count + QStringLiteral(": ") + reason.at(0).toUpper() + reason.mid(1);
    }
    // The first item by name: whether anything of it went, and why it is still there. A refused
    // item was never touched, and the line says so rather than "not removed completely".
    const QString withReason
        = reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + reason;
    if (summary.remainingCount == 1) {
        return summary.firstItem
            + (summary.isFirstUntouched ? QStringLiteral(" was left untouched")
                                        : QStringLiteral(" could not be removed completely"))
            + withReason;
    }
    const QString count
        = countText(summary.remainingCount, QStringLiteral("item"), QStringLiteral("items"));
    if (summary.untouchedCount == summary.remainingCount)
        return count + QStringLiteral(" were left untouched. ") + summary.firstItem + withReason;
    return count + QStringLiteral(" could not be removed completely. ") + summary.firstItem
        + (summary.isFirstUntouched ? QStringLiteral(" was left untouched")
                                    : QStringLiteral(" was not removed completely"))
        + withReason;
}

CompletionView::CompletionView(std::int64_t freedBytes, const CleanSummary &summary,
    std::function<void()> onScanAgain, std::function<void()> onBackToResults, QWidget *parent)
    : QWidget(parent)
    , m_summary(summary)
    , m_ring(new ProgressRing(
          0, 5, RingSize, colorsFor(summary), ProgressRing::Percentage::Hidden, this))
    , m_amount(new AnimatedCountUp(
          freedBytes, textFont(TextStyle::ResultsTitle), colorsFor(summary), 1.0, this))
    , m_scanAgain(new SecondaryActionButton(
          tr("Scan Again"), QStringLiteral("arrow.clockwise"), std::move(onScanAgain), this))
{
    if (onBackToResults) {
        m_back = new PrimaryActionButton(tr("Back to Results"), QStringLiteral("arrow.backward"),
            { Palette::accentBlue(), systemColor(SystemColor::Cyan) },
            PrimaryActionButton::Style::Normal, std::move(onBackToResults), this);
        m_back->setObjectName(QStringLiteral("backToResultsButton"));
    }
    m_scanAgain->setObjectName(QStringLiteral("scanAgainButton"));
    if (!isEverythingRemoved(summary)) {
        // The reason comes from the system and may name a path: plain text, wrapped.
        m_shortfall = new QLabel(shortfallTextFor(summary), this);
        m_shortfall->setObjectName(QStringLiteral("cleanShortfallLabel"));
        m_shortfall->setTextFormat(Qt::PlainText);
        m_shortfall->setWordWrap(true);
        m_shortfall->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_shortfall->setFont(textFont(TextStyle::Body));
        QPalette palette = m_shortfall->palette();
        palette.setColor(QPalette::WindowText, Palette::accentAmber());
        m_shortfall->setPalette(palette);
    }
    connect(m_amount, &AnimatedCountUp::widthChanged, this, &CompletionView::relayout);
    setContentOpacity(0);
}

void CompletionView::setFreedBytes(std::int64_t freedBytes)
{
    m_amount->setTargetBytes(freedBytes);
}

void CompletionView::setContentOpacity(qreal opacity)
{
    m_contentOpacity = opacity;
    m_amount->setOpacity(opacity);
    if (m_shortfall)
        m_shortfall->setVisible(opacity > 0);
    m_scanAgain->setOpacity(opacity);
    if (m_back)
        m_back->setOpacity(opacity);
}

CompletionView::Geometry CompletionView::layoutFor(const QSize &size) const
{
    const QFontMetricsF title(textFont(TextStyle::ScreenTitle));
    const QFontMetricsF recovered(textFont(TextStyle::Recovered));
    const qreal rowHeight = std::max<qreal>(recovered.height(), m_amount->sizeHint().height());
    const qreal backHeight = m_back ? m_back->capsuleSize().height() + ButtonSpacing : 0;
    const QSize scanAgain = m_scanAgain->capsuleSize();
    const int shortfallWidth
        = std::max(0, std::min(ShortfallMaxWidth, size.width() - 2 * ShortfallMargin));
    const int shortfallHeight = m_shortfall ? m_shortfall->heightForWidth(shortfallWidth) : 0;
    const qreal shortfallBlock = m_shortfall ? TextSpacing + shortfallHeight : 0;
    const qreal block = GlowSide + GroupPadding + title.height() + TextSpacing + rowHeight
        + shortfallBlock + TextPadding + backHeight + scanAgain.height();
    const qreal centreX = size.width() / 2.0;
    qreal y = (size.height() - block) / 2;
    Geometry geometry;
    geometry.groupCentre = QPointF(centreX, y + GlowSide / 2);
    y += GlowSide + GroupPadding;
    geometry.titleBaseline = y + title.ascent();
    y += title.height() + TextSpacing;
    geometry.amountRowCentreY = y + rowHeight / 2;
    const qreal rowWidth
        = recovered.horizontalAdvance(tr("Recovered")) + RowSpacing + m_amount->sizeHint().width();
    geometry.amountRowLeft = centreX - rowWidth / 2;
    y += rowHeight;
    if (m_shortfall) {
        y += TextSpacing;
        geometry.shortfall = QRect(
            qRound(centreX - shortfallWidth / 2.0), qRound(y), shortfallWidth, shortfallHeight);
        y += shortfallHeight;
    }
    y += TextPadding;
    if (m_back) {
        geometry.backTopLeft
            = QPoint(qRound(centreX - m_back->capsuleSize().width() / 2.0), qRound(y));
        y += backHeight;
    }
    geometry.scanAgainTopLeft = QPoint(qRound(centreX - scanAgain.width() / 2.0), qRound(y));
    return geometry;
}

void CompletionView::relayout()
{
    const Geometry geometry = layoutFor(size());
    m_ring->placeCentred(geometry.groupCentre);
    const QSize amount = m_amount->sizeHint();
    const qreal amountLeft = geometry.amountRowLeft
        + QFontMetricsF(textFont(TextStyle::Recovered)).horizontalAdvance(tr("Recovered"))
        + RowSpacing;
    m_amount->setGeometry(
        QRect(QPoint(qRound(amountLeft), qRound(geometry.amountRowCentreY - amount.height() / 2.0)),
            amount));
    if (m_shortfall)
        m_shortfall->setGeometry(geometry.shortfall);
    if (m_back)
        m_back->placeCapsule(geometry.backTopLeft);
    m_scanAgain->placeCapsule(geometry.scanAgainTopLeft);
    update();
}

void CompletionView::resizeEvent(QResizeEvent *event)
{
    relayout();
    QWidget::resizeEvent(event);
}

void CompletionView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window coming back from being minimised is not the screen coming on screen anew.
    if (event->spontaneous())
        return;
    runAppearSequence();
}

void CompletionView::runAppearSequence()
{
    m_checkScale = 0.3;
    m_checkOpacity = 0;
    m_ringProgress = 0;
    m_ring->setProgress(0, ProgressRing::Change::Immediate);
    setContentOpacity(0);
    Motion::animate(this, QStringLiteral("ring"), Motion::easeOut(0.8), 0, 1, [this](double value) {
        m_ringProgress = value;
        m_ring->setProgress(value, ProgressRing::Change::Immediate);
    });
    Motion::animate(this, QStringLiteral("check"), Motion::spring(0.5, 0.6).delayed(0.4), 0, 1,
        [this](double t) {
            m_checkScale = 0.3 + 0.7 * t;
            m_checkOpacity = std::clamp(t, 0.0, 1.0);
            const QPointF centre = layoutFor(size()).groupCentre;
            update(QRectF(centre.x() - 45, centre.y() - 45, 90, 90).toAlignedRect());
        });
    Motion::animate(this, QStringLiteral("content"), Motion::easeOut(0.5).delayed(0.6), 0, 1,
        [this](double value) {
            setContentOpacity(value);
            update();
        });
}

void CompletionView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Geometry geometry = layoutFor(size());
    const QPointF centre = geometry.groupCentre;
    paintGlow(painter, centre, GlowSide / 2, withOpacity(colorsFor(m_summary).first(), 0.12));

    painter.save();
    painter.setOpacity(m_checkOpacity);
    painter.translate(centre);
    painter.scale(m_checkScale, m_checkScale);
    // The bold weight of the design's check mark: the icon font has one weight, so the outline
    // is thickened with a stroke of its own gradient.
    const QPainterPath check = symbolPath(isEverythingRemoved(m_summary)
            ? QStringLiteral("checkmark")
            : QStringLiteral("exclamationmark.triangle.fill"),
        36);
    const QLinearGradient gradient = diagonalGradient(check.boundingRect(), colorsFor(m_summary));
    painter.setPen(QPen(QBrush(gradient), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(gradient);
    painter.drawPath(check);
    painter.restore();

    painter.setOpacity(m_contentOpacity);
    paintCentredLine(painter, titleFor(m_summary), textFont(TextStyle::ScreenTitle), Qt::white,
        centre.x(), geometry.titleBaseline);
    const QFont recovered = textFont(TextStyle::Recovered);
    const QFontMetricsF metrics(recovered);
    painter.setFont(recovered);
    painter.setPen(Palette::textSecondary());
    painter.drawText(QPointF(geometry.amountRowLeft,
                         geometry.amountRowCentreY + (metrics.ascent() - metrics.descent()) / 2),
        tr("Recovered"));
}
