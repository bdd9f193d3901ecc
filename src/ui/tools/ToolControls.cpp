#include "ui/tools/ToolControls.h"

#include "ui/common/Drawing.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/Typography.h"
#include "ui/tools/RowPainting.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int PickerHeight = 22;
constexpr qreal PickerRadius = 6;
constexpr qreal SegmentPadding = 12;

constexpr qreal TrackWidth = 26;
constexpr qreal TrackHeight = 15;
constexpr qreal SwitchSpacing = 6;

} // namespace

SegmentedPicker::SegmentedPicker(const QStringList &labels, int maxWidth, QWidget *parent)
    : QWidget(parent)
    , m_labels(labels)
    , m_maxWidth(maxWidth)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void SegmentedPicker::setCurrentIndex(int index)
{
    if (index == m_current || index < 0 || index >= m_labels.size())
        return;
    m_current = index;
    update();
}

QSize SegmentedPicker::sizeHint() const
{
    const QFontMetricsF metrics(textFont(TextStyle::Control));
    qreal widest = 0;
    for (const QString &label : m_labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    const qreal natural = (widest + 2 * SegmentPadding) * static_cast<qreal>(m_labels.size());
    return QSize(std::min(m_maxWidth, static_cast<int>(std::ceil(natural))), PickerHeight);
}

QRectF SegmentedPicker::segmentRect(int index) const
{
    const qreal width = static_cast<qreal>(std::min(this->width(), m_maxWidth));
    const qreal segment = width / static_cast<qreal>(std::max<qsizetype>(1, m_labels.size()));
    return QRectF(segment * index, 0, segment, height());
}

void SegmentedPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = static_cast<qreal>(std::min(this->width(), m_maxWidth));
    const QRectF track(0.5, 0.5, width - 1, height() - 1);
    painter.setPen(QPen(whiteAt(0.08), 1));
    painter.setBrush(whiteAt(0.06));
    painter.drawRoundedRect(track, PickerRadius, PickerRadius);
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRectF segment = segmentRect(i);
        if (i == m_current) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(whiteAt(0.22));
            painter.drawRoundedRect(
                segment.adjusted(2, 2, -2, -2), PickerRadius - 2, PickerRadius - 2);
        } else if (i > 0 && i - 1 != m_current) {
            painter.fillRect(QRectF(segment.left() - 0.5, 5, 1, height() - 10), whiteAt(0.12));
        }
        painter.setFont(textFont(TextStyle::Control));
        painter.setPen(i == m_current ? QColor(Qt::white) : Palette::textSecondary());
        painter.drawText(segment, Qt::AlignCenter,
            elideMiddle(m_labels.at(i), textFont(TextStyle::Control), segment.width() - 8));
    }
}

void SegmentedPicker::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < m_labels.size(); ++i) {
        if (segmentRect(i).contains(event->position()) && i != m_current) {
            m_current = i;
            update();
            emit currentIndexChanged(i);
            return;
        }
    }
}

MiniSwitch::MiniSwitch(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MiniSwitch::sizeHint() const
{
    const QFontMetricsF metrics(textFont(TextStyle::Control));
    return QSize(
        static_cast<int>(std::ceil(TrackWidth + SwitchSpacing + metrics.horizontalAdvance(text()))),
        static_cast<int>(std::ceil(std::max(TrackHeight, metrics.height()))) + 2);
}

void MiniSwitch::checkStateSet()
{
    // A value set from outside shows at once; the same value set again (the view model echoing
    // a click) leaves a running slide alone.
    const qreal target = isChecked() ? 1.0 : 0.0;
    if (target == m_target)
        return;
    m_target = target;
    Motion::stop(this, QStringLiteral("knob"));
    m_knob = target;
    update();
}

void MiniSwitch::nextCheckState()
{
    // The flip below puts the knob at its end at once (checkStateSet); the slide starts from
    // where it stood instead.
    const qreal from = m_knob;
    QAbstractButton::nextCheckState();
    m_knob = from;
    Motion::animate(this, QStringLiteral("knob"), Motion::easeInOut(0.15), from, m_target,
        [this](double value) {
            m_knob = value;
            update();
        });
}

void MiniSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal centreY = height() / 2.0;
    const QRectF track(0, centreY - TrackHeight / 2, TrackWidth, TrackHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mixColors(whiteAt(0.18), Palette::accentBlue(), m_knob));
    painter.drawRoundedRect(track, TrackHeight / 2, TrackHeight / 2);
    const qreal knob = TrackHeight - 3;
    const qreal x = track.left() + 1.5 + (TrackWidth - knob - 3) * m_knob;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));

    const QFontMetricsF metrics(textFont(TextStyle::Control));
    painter.setFont(textFont(TextStyle::Control));
    painter.setPen(Palette::textSecondary());
    painter.drawText(
        QPointF(TrackWidth + SwitchSpacing, centreY - metrics.height() / 2 + metrics.ascent()),
        text());
}
