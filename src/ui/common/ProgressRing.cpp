#include "ui/common/ProgressRing.h"

#include "ui/common/Drawing.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"

#include <QConicalGradient>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

const QString SpinKey = QStringLiteral("spin");
const QString ProgressKey = QStringLiteral("progress");

// A fraction the arc can draw: not-a-number draws nothing, everything else is held to 0..1.
double drawableFraction(double progress)
{
    if (std::isnan(progress))
        return 0;
    return std::clamp(progress, 0.0, 1.0);
}

} // namespace

ProgressRing::ProgressRing(double progress, qreal lineWidth, qreal size,
    const QList<QColor> &colors, Percentage percentage, QWidget *parent)
    : QWidget(parent)
    , m_progress(progress)
    , m_displayed(drawableFraction(progress))
    , m_lineWidth(lineWidth)
    , m_size(size)
    , m_colors(colors)
    , m_percentage(percentage)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString ProgressRing::percentText(double progress)
{
    const double fraction = (std::isnan(progress) || progress <= 0) ? 0 : std::min(progress, 1.0);
    return QString::number(static_cast<int>(std::trunc(fraction * 100))) + QLatin1Char('%');
}

QSize ProgressRing::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(m_size + m_lineWidth)) + 2;
    return QSize(side, side);
}

void ProgressRing::placeCentred(const QPointF &centre)
{
    const QSize hint = sizeHint();
    setGeometry(QRect(
        QPoint(qRound(centre.x() - hint.width() / 2.0), qRound(centre.y() - hint.height() / 2.0)),
        hint));
}

QRectF ProgressRing::circleRect() const
{
    const QPointF centre = QRectF(rect()).center();
    return QRectF(centre.x() - m_size / 2, centre.y() - m_size / 2, m_size, m_size);
}

void ProgressRing::setOpacity(qreal opacity)
{
    if (qFuzzyCompare(opacity, m_opacity))
        return;
    m_opacity = opacity;
    update();
}

void ProgressRing::setProgress(double progress, Change change)
{
    const bool wasSpinning = isSpinning();
    m_progress = progress;
    if (isSpinning()) {
        if (!wasSpinning && isVisible())
            startSpinning();
        update();
        return;
    }
    if (wasSpinning) {
        Motion::stop(this, SpinKey);
        m_rotation = 0;
    }
    if (change == Change::Immediate) {
        Motion::stop(this, ProgressKey);
        m_displayed = drawableFraction(progress);
        update();
        return;
    }
    Motion::animate(this, ProgressKey, Motion::spring(0.5, 0.825), m_displayed,
        drawableFraction(progress), [this](double value) {
            m_displayed = value;
            update();
        });
}

void ProgressRing::startSpinning()
{
    m_rotation = 0;
    Motion::animate(
        this, SpinKey, Motion::linear(1.0).repeatingForever(false), 0, 360, [this](double value) {
            m_rotation = value;
            update();
        });
}

void ProgressRing::showEvent(QShowEvent *event)
{
    if (isSpinning())
        startSpinning();
    QWidget::showEvent(event);
}

void ProgressRing::hideEvent(QHideEvent *event)
{
    // A ring that comes back starts a new turn, so nothing needs to run while it is away.
    Motion::stop(this, SpinKey);
    QWidget::hideEvent(event);
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QRectF circle = circleRect();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(whiteAt(0.06), m_lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);

    if (isSpinning()) {
        // The arc covers the first 0.3 of the circle clockwise from the 3 o'clock point; its
        // gradient runs clockwise through the colours and back to a clear first colour.
        QList<QColor> stops = m_colors;
        stops.append(
            m_colors.isEmpty() ? QColor(Qt::transparent) : withOpacity(m_colors.front(), 0));
        QConicalGradient gradient(circle.center(), 0);
        const qsizetype last = stops.size() - 1;
        for (qsizetype i = 0; i <= last; ++i) {
            const qreal clockwise
                = last == 0 ? 0 : static_cast<qreal>(i) / static_cast<qreal>(last);
            // Qt's conical gradient runs counter-clockwise; mirror the clockwise positions.
            gradient.setColorAt(1 - clockwise, stops[i]);
        }
        painter.translate(circle.center());
        painter.rotate(m_rotation);
        painter.translate(-circle.center());
        painter.setPen(QPen(QBrush(gradient), m_lineWidth, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(circle, 0, -qRound(0.3 * 360 * 16));
        return;
    }

    if (m_displayed > 0) {
        painter.setPen(QPen(
            QBrush(diagonalGradient(circle, m_colors)), m_lineWidth, Qt::SolidLine, Qt::RoundCap));
        // From the top, clockwise (Qt angles are counter-clockwise from 3 o'clock).
        const int span = -qRound(std::min(m_displayed, 1.0) * 360 * 16);
        painter.drawArc(circle, 90 * 16, span);
    }
    if (m_percentage == Percentage::Shown) {
        const QFont font = uiFont(0.22 * m_size, QFont::Bold);
        const QFontMetricsF metrics(font);
        const QString text = percentText(m_progress);
        const qreal width = textWidth(text, font, Digits::Monospaced);
        const QPointF origin(circle.center().x() - width / 2,
            circle.center().y() + (metrics.ascent() - metrics.descent()) / 2);
        const QPainterPath path = textPath(text, font, Digits::Monospaced).translated(origin);
        painter.setPen(Qt::NoPen);
        painter.setBrush(horizontalGradient(path.boundingRect(), m_colors));
        painter.drawPath(path);
    }
}
