#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QLocale>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>

// Decimal byte units (powers of 1000) of the counting amount; the texts are also what is shown.
enum class CountUnit { Bytes, KB, MB, GB, TB };

struct CountUnitChoice
{
    CountUnit unit;
    double divisor;
};

// The unit for an amount: under 1000 bytes (negative amounts too) bytes, then KB, MB, GB, TB.
CountUnitChoice countUnitFor(std::int64_t bytes);
QString countUnitText(CountUnit unit);
// Exactly the five unit texts (case-sensitive); anything else gives nothing.
std::optional<CountUnit> countUnitFromText(const QString &text);

// The counting logic of AnimatedCountUp without a widget or a timer: a count takes 30 steps on
// an ease-out cubic curve. A new target with the same unit continues from the shown value, with
// another unit from 0. A target that is 0 or less shows 0 at once (in bytes) and starts no count.
class CountUpState
{
public:
    static constexpr int StepCount = 30;

    // Starts a count toward `targetBytes`; true when there are steps to run.
    bool start(std::int64_t targetBytes);
    // Runs one step; true when that step ended the count.
    bool step();
    bool isCounting() const { return m_counting; }

    double displayedValue() const { return m_displayed; }
    CountUnit lastUnit() const { return m_lastUnit; }
    // The text shown: the value with exactly two decimals in `locale` (its grouping included),
    // a space and the unit; while the last unit is bytes the unit follows `targetBytes`.
    QString formattedValue(std::int64_t targetBytes, const QLocale &locale = QLocale()) const;

private:
    double m_displayed = 0;
    CountUnit m_lastUnit = CountUnit::Bytes;
    double m_start = 0;
    double m_target = 0;
    int m_step = 0;
    bool m_counting = false;
};

// A byte amount that counts up to its target when it comes on screen and again on every new
// target, in 30 timer steps spread over `duration` seconds (at once when Motion is off). The
// text is painted with a gradient and fixed-width digits, so it grows only with its digit count.
// GUI thread only; each step repaints only this widget.
class AnimatedCountUp : public QWidget
{
    Q_OBJECT
public:
    AnimatedCountUp(std::int64_t targetBytes, const QFont &font,
        const QList<QColor> &gradientColors, double duration, QWidget *parent = nullptr);

    void setTargetBytes(std::int64_t targetBytes);
    std::int64_t targetBytes() const { return m_targetBytes; }
    QString formattedValue() const;
    void setOpacity(qreal opacity);
    const CountUpState &state() const { return m_state; }

    QSize sizeHint() const override;

signals:
    // The text's width changed, so a caller that centres it may place it again.
    void widthChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void startAnimation();
    void refresh();

    std::int64_t m_targetBytes;
    QFont m_font;
    QList<QColor> m_colors;
    double m_duration;
    CountUpState m_state;
    QTimer m_timer;
    bool m_hasAppeared = false;
    int m_width = 0;
    qreal m_opacity = 1.0;
};
