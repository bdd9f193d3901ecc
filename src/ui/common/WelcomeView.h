#pragma once

#include "ui/common/Drawing.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class PrimaryActionButton;

// The idle screen of a tool section: a breathing glow behind the section's icon, its title and
// a one-sentence subtitle, and the scan button. Built by the section's router with plain values
// and the start closure; it reads nothing else. Each time it comes on screen its appear sequence
// starts over: the icon springs up from 80 % while fading in, the texts and button fade in, then
// the glow breathes between 100 % and 108 % for as long as it is shown. GUI thread only; the
// breathing repaints only the glow's square.
class WelcomeView : public QWidget
{
    Q_OBJECT
public:
    WelcomeView(const QString &title, const QString &subtitle, const QString &buttonLabel,
        const QString &icon, const QList<QColor> &colors, std::function<void()> onScan,
        QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    QString subtitle() const { return m_subtitle; }

    PrimaryActionButton *scanButton() const { return m_button; }
    qreal iconScale() const { return m_iconScale; }
    qreal iconOpacity() const { return m_iconOpacity; }
    qreal contentOpacity() const { return m_contentOpacity; }
    qreal pulseScale() const { return m_pulseScale; }

    struct Geometry
    {
        QPointF groupCentre;
        qreal titleBaseline;
        qreal subtitleTop;
        QPoint buttonTopLeft;
    };
    Geometry layoutFor(const QSize &size) const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void runAppearSequence();
    void relayout();
    QRect glowArea() const;

    QString m_title;
    QString m_subtitle;
    QString m_icon;
    QList<QColor> m_colors;
    CentredParagraph m_subtitleText;
    PrimaryActionButton *m_button; // owned by this widget
    qreal m_iconScale = 0.8;
    qreal m_iconOpacity = 0;
    qreal m_contentOpacity = 0;
    qreal m_pulseScale = 1.0;
};
