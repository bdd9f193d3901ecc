#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// Symbol tiles and the small tinted badge. The paint functions let a screen or a list delegate
// draw them straight into its own paint pass; the widgets wrap them for layouts. Stateless: they
// redraw when their caller passes new values. GUI thread only.

// A symbol at half the tile's size, filled with a diagonal gradient of `colors`, on a rounded
// tile (corner radius a quarter of the side) tinted with the same colours at 0.18.
void paintGradientIcon(
    QPainter &painter, const QRectF &tile, const QString &systemName, const QList<QColor> &colors);

// A category's icon: the symbol tile of the theme's symbol in the theme's colours; for the
// fallback theme (no artwork) the tile of `fallbackSystemName` when given.
void paintCategoryThemedIcon(QPainter &painter, const QRectF &tile, const QString &categoryName,
    const std::optional<QString> &fallbackSystemName = std::nullopt);

// `text` in 11 pt semibold, painted with a gradient of `colors`, in a capsule tinted with them.
void paintSizeBadge(
    QPainter &painter, const QRectF &capsule, const QString &text, const QList<QColor> &colors);
QSizeF sizeBadgeSize(const QString &text);

class GradientIcon : public QWidget
{
    Q_OBJECT
public:
    GradientIcon(const QString &systemName, const QList<QColor> &colors, qreal size,
        QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_systemName;
    QList<QColor> m_colors;
    qreal m_size;
};

class CategoryThemedIcon : public QWidget
{
    Q_OBJECT
public:
    CategoryThemedIcon(const QString &categoryName,
        const std::optional<QString> &fallbackSystemName, qreal size, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_categoryName;
    std::optional<QString> m_fallbackSystemName;
    qreal m_size;
};

class SizeBadge : public QWidget
{
    Q_OBJECT
public:
    SizeBadge(const QString &text, const QList<QColor> &colors, QWidget *parent = nullptr);
    void setText(const QString &text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QList<QColor> m_colors;
};
