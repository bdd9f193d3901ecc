#pragma once

#include <QWidget>

class ProgressRing;

// The screen shown while a confirmed selection is deleted: a red progress ring around a pulsing
// trash symbol and the percentage, "Cleaning up", and a pill naming the item being removed
// (shortened in its middle when it does not fit; absent while the name is empty). It offers no
// action: a cleaning cannot be stopped from here. Built by the router with the flow's values;
// fades in each time it comes on screen. GUI thread only.
class CleaningView : public QWidget
{
    Q_OBJECT
public:
    CleaningView(const QString &itemName, double progress, QWidget *parent = nullptr);

    void setItemName(const QString &itemName);
    void setProgress(double progress);
    QString itemName() const { return m_itemName; }
    double progress() const { return m_progress; }
    qreal contentOpacity() const { return m_opacity; }

    // The pill's text as shown in a view of `viewWidth`: the name, shortened in its middle to fit.
    static QString pillText(const QString &itemName, int viewWidth);

    struct Geometry
    {
        QPointF groupCentre;
        qreal titleBaseline;
        QRectF pill; // empty when there is no item name
    };
    Geometry layoutFor(const QSize &size) const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_itemName;
    double m_progress;
    ProgressRing *m_ring; // owned by this widget
    qreal m_opacity = 0;
    qreal m_symbolOpacity = 1;
};
