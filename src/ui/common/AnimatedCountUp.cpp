#include "ui/common/AnimatedCountUp.h"

#include "ui/common/Drawing.h"
#include "ui/common/Motion.h"

#include <QFontMetricsF>
#include <QPainter>

#include <array>
#include <cmath>

namespace {

constexpr std::array<const char *, 5> UnitTexts { "bytes", "KB", "MB", "GB", "TB" };

} // namespace

CountUnitChoice countUnitFor(std::int64_t bytes)
{
    if (bytes < 1'000)
        return { CountUnit::Bytes, 1 };
    if (bytes < 1'000'000)
        return { CountUnit::KB, 1e3 };
    if (bytes < 1'000'000'000)
        return { CountUnit::MB, 1e6 };
    if (bytes < 1'000'000'000'000)
        return { CountUnit::GB, 1e9 };
    return { CountUnit::TB, 1e12 };
}

QString countUnitText(CountUnit unit)
{
    return QString::fromLatin1(UnitTexts[static_cast<std::size_t>(unit)]);
}

std::optional<CountUnit> countUnitFromText(const QString &text)
{
    for (std::size_t i = 0; i < UnitTexts.size(); ++i) {
        if (text == QLatin1String(UnitTexts[i]))
            return static_cast<CountUnit>(i);
    }
    return std::nullopt;
}

bool CountUpState::start(std::int64_t targetBytes)
{
    m_counting = false;
    const CountUnitChoice choice = countUnitFor(targetBytes);
    const double target = static_cast<double>(targetBytes) / choice.divisor;
    if (!(target > 0)) {
        // Nothing to count to: the amount on screen must read 0, not the previous total.
        m_displayed = 0;
        m_lastUnit = CountUnit::Bytes;
        return false;
    }
    m_start = m_lastUnit == choice.unit ? m_displayed : 0;
    // Shown at once: keeping the old value until the first step would flash it in the new unit.
    m_displayed = m_start;
    m_lastUnit = choice.unit;
    m_target = target;
    m_step = 0;
    m_counting = true;
    return true;
}

bool CountUpState::step()
{
    if (!m_counting)
        return true;
    ++m_step;
    if (m_step >= StepCount) {
        m_displayed = m_target;
        m_counting = false;
        return true;
    }
    const double remaining = 1.0 - static_cast<double>(m_step) / StepCount;
    m_displayed = m_start + (m_target - m_start) * (1.0 - remaining * remaining * remaining);
    return false;
}

QString CountUpState::formattedValue(std::int64_t targetBytes, const QLocale &locale) const
{
    const CountUnit unit
        = m_lastUnit == CountUnit::Bytes ? countUnitFor(targetBytes).unit : m_lastUnit;
    QString number = locale.toString(m_displayed, 'f', 2);
    if (number.isEmpty())
        number = QStringLiteral("0");
    return number + QLatin1Char(' ') + countUnitText(unit);
}

AnimatedCountUp::AnimatedCountUp(std::int64_t targetBytes, const QFont &font,
    const QList<QColor> &gradientColors, double duration, QWidget *parent)
    : QWidget(parent)
    , m_targetBytes(targetBytes)
    , m_font(font)
    , m_colors(gradientColors)
    , m_duration(duration)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_state.step())
            m_timer.stop();
        refresh();
    });
    m_width = sizeHint().width();
}

QString AnimatedCountUp::formattedValue() const
{
    return m_state.formattedValue(m_targetBytes);
}

void AnimatedCountUp::setOpacity(qreal opacity)
{
    if (qFuzzyCompare(opacity, m_opacity))
        return;
    m_opacity = opacity;
    update();
}

QSize AnimatedCountUp::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    return QSize(
        static_cast<int>(std::ceil(textWidth(formattedValue(), m_font, Digits::Monospaced))),
        static_cast<int>(std::ceil(metrics.height())));
}

void AnimatedCountUp::setTargetBytes(std::int64_t targetBytes)
{
    if (targetBytes == m_targetBytes)
        return;
    m_targetBytes = targetBytes;
    if (m_hasAppeared)
        startAnimation();
    else
        refresh();
}

void AnimatedCountUp::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_hasAppeared) {
        m_hasAppeared = true;
        startAnimation();
    }
}

void AnimatedCountUp::startAnimation()
{
    m_timer.stop();
    if (m_state.start(m_targetBytes)) {
        const int interval
            = static_cast<int>(std::lround(m_duration * 1000 / CountUpState::StepCount));
        if (Motion::isEnabled() && interval > 0) {
            m_timer.start(interval);
        } else {
            while (!m_state.step()) { }
        }
    }
    refresh();
}

void AnimatedCountUp::refresh()
{
    const int width = sizeHint().width();
    if (width != m_width) {
        m_width = width;
        updateGeometry();
        emit widthChanged();
    }
    update();
}

void AnimatedCountUp::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QFontMetricsF metrics(m_font);
    const QString text = formattedValue();
    const qreal width = textWidth(text, m_font, Digits::Monospaced);
    const qreal baseline = height() / 2.0 + (metrics.ascent() - metrics.descent()) / 2;
    const QPainterPath path = textPath(text, m_font, Digits::Monospaced).translated(0, baseline);
    painter.setPen(Qt::NoPen);
    painter.setBrush(horizontalGradient(QRectF(0, 0, width, height()), m_colors));
    painter.drawPath(path);
}
