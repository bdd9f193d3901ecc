#pragma once

#include "ui/common/Drawing.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class PrimaryActionButton;

// The empty state of a results screen whose scan was stopped before it found anything: the
// section's icon, "Scan stopped", the caller's message wrapped at 350 points with centred lines,
// and a button that (as a rule) starts the scan again. Everything is centred in the widget.
// Stateless; GUI thread only.
class ScanStoppedEmptyLayout : public QWidget
{
    Q_OBJECT
public:
    ScanStoppedEmptyLayout(const QString &icon, const QList<QColor> &iconGradientColors,
        const QString &message, const QString &buttonTitle, const QString &buttonIcon,
        std::function<void()> action, QWidget *parent = nullptr);

    PrimaryActionButton *button() const { return m_button; }

    struct Geometry
    {
        QRectF icon;
        qreal titleBaseline;
        qreal messageTop;
        QPoint buttonTopLeft;
    };
    Geometry layoutFor(const QSize &size) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_icon;
    QList<QColor> m_colors;
    QString m_messageText;
    CentredParagraph m_message;
    PrimaryActionButton *m_button; // owned by this widget
};
