#pragma once

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

// The small controls of the results screens' control block. GUI thread only.

// A segmented picker: one segment per label, the chosen one raised. A click on another segment
// chooses it and reports it through currentIndexChanged; setCurrentIndex reports nothing.
class SegmentedPicker : public QWidget
{
    Q_OBJECT
public:
    SegmentedPicker(const QStringList &labels, int maxWidth, QWidget *parent = nullptr);

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    QStringList labels() const { return m_labels; }
    // The segment's rectangle, for clicks and tests.
    QRectF segmentRect(int index) const;

    QSize sizeHint() const override;

signals:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QStringList m_labels;
    int m_maxWidth;
    int m_current = 0;
};

// A mini switch with its label to the right. Checkable; a click flips it and emits toggled.
class MiniSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit MiniSwitch(const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    qreal knobPosition() const { return m_knob; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    qreal m_knob = 0; // 0 off, 1 on; animated in between
    qreal m_target = 0; // where the knob rests or heads
};
