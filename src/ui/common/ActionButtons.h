#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QMargins>

#include <functional>

// The two capsule buttons every screen uses. Each is built by its caller with its title, symbol,
// colours and the closure a click runs; it reads nothing else. A hover grows the capsule with a
// springy motion (through Motion). The widget is larger than its capsule by visualMargins() so
// the shadow and the hover growth have room; layouts place the capsule with placeCapsule().
// There is no disabled look: a screen that blocks a button dims it with setOpacity(0.5) and turns
// its clicks off with setEnabled(false). GUI thread only.
class CapsuleButton : public QAbstractButton
{
    Q_OBJECT
public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The capsule's own size, without the margins.
    QSize capsuleSize() const;
    QMargins visualMargins() const { return m_margins; }
    // Puts the widget so that its capsule lies at `capsuleTopLeft` in the parent.
    void placeCapsule(const QPoint &capsuleTopLeft);

    void setOpacity(qreal opacity);
    qreal opacity() const { return m_opacity; }
    // 0 at rest, 1 hovered; animated in between.
    qreal hoverProgress() const { return m_hover; }
    bool isHovered() const { return m_isHovered; }

    void setTitle(const QString &title);
    QString title() const { return m_title; }
    void setIcon(const QString &systemName);
    void setAction(std::function<void()> action) { m_action = std::move(action); }

protected:
    CapsuleButton(const QString &title, const QString &icon, std::function<void()> action,
        const QMargins &margins, qreal fontSize, QFont::Weight weight, QSize padding,
        QWidget *parent);

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void paintEvent(QPaintEvent *event) override;

    QRectF capsuleRect() const;
    // Paints the label (symbol then title) centred in `capsule` in `color`.
    void paintLabel(QPainter &painter, const QRectF &capsule, const QColor &color) const;
    virtual void paintCapsule(QPainter &painter, const QRectF &capsule) = 0;
    virtual qreal hoverScale() const = 0;

private:
    void setHovered(bool hovered);

    QString m_title;
    QString m_icon;
    std::function<void()> m_action;
    QMargins m_margins;
    qreal m_fontSize;
    QFont::Weight m_weight;
    QSize m_padding; // horizontal and vertical padding around the label
    qreal m_opacity = 1.0;
    qreal m_hover = 0.0;
    bool m_isHovered = false;
};

// The screen's main action: a capsule filled with a leading-to-trailing gradient of its colours
// (the fixed red gradient when destructive), with a coloured shadow that strengthens on hover.
class PrimaryActionButton : public CapsuleButton
{
    Q_OBJECT
public:
    enum class Style { Normal, Destructive };

    PrimaryActionButton(const QString &title, const QString &icon, const QList<QColor> &colors,
        Style style, std::function<void()> action, QWidget *parent = nullptr);

    void setColors(const QList<QColor> &colors);
    // The colours the capsule is drawn with: the red pair when destructive, else the caller's
    // colours, else (an empty list) the accent blue, so a missing colour never breaks drawing.
    QList<QColor> effectiveColors() const;
    static QList<QColor> destructiveColors();

protected:
    void paintCapsule(QPainter &painter, const QRectF &capsule) override;
    qreal hoverScale() const override { return 1.03; }

private:
    QList<QColor> m_colors;
    Style m_style;
};

// Every other action: a translucent white capsule with a thin border, brighter on hover.
class SecondaryActionButton : public CapsuleButton
{
    Q_OBJECT
public:
    SecondaryActionButton(const QString &title, const QString &icon, std::function<void()> action,
        QWidget *parent = nullptr);

protected:
    void paintCapsule(QPainter &painter, const QRectF &capsule) override;
    qreal hoverScale() const override { return 1.02; }
};
