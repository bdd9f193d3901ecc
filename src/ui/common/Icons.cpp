#include "ui/common/Icons.h"

#include "ui/common/CategoryTheme.h"
#include "ui/common/Drawing.h"
#include "ui/common/Typography.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

void paintTintedTile(QPainter &painter, const QRectF &tile, const QList<QColor> &colors)
{
    const qreal radius = tile.width() * 0.25;
    painter.setPen(Qt::NoPen);
    painter.setBrush(diagonalGradient(tile, fadedColors(colors, 0.18)));
    painter.drawRoundedRect(tile, radius, radius);
}

QSize ceilSize(const QSizeF &size)
{
    return QSize(
        static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

} // namespace

void paintGradientIcon(
    QPainter &painter, const QRectF &tile, const QString &systemName, const QList<QColor> &colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintTintedTile(painter, tile, colors);
    const QPainterPath symbol
        = symbolPath(systemName, tile.width() * 0.5).translated(tile.center());
    painter.setBrush(diagonalGradient(symbol.boundingRect(), colors));
    painter.drawPath(symbol);
    painter.restore();
}

void paintCategoryThemedIcon(QPainter &painter, const QRectF &tile, const QString &categoryName,
    const std::optional<QString> &fallbackSystemName)
{
    // We ship no vendor artwork: a theme's artwork is shown as its own symbol on the same tinted
    // tile, so artwork and symbol icons line up. Only the fallback theme takes the caller's symbol.
    const CategoryTheme theme = categoryTheme(categoryName);
    const QString symbol
        = theme.assetName ? theme.systemImage : fallbackSystemName.value_or(theme.systemImage);
    paintGradientIcon(painter, tile, symbol, theme.colors);
}

QSizeF sizeBadgeSize(const QString &text)
{
    const QFont font = textFont(TextStyle::Badge);
    return QSizeF(textWidth(text, font) + 16, QFontMetricsF(font).height() + 6);
}

void paintSizeBadge(
    QPainter &painter, const QRectF &capsule, const QString &text, const QList<QColor> &colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(horizontalGradient(capsule, fadedColors(colors, 0.2)));
    painter.drawRoundedRect(capsule, radius, radius);
    const QFont font = textFont(TextStyle::Badge);
    const QFontMetricsF metrics(font);
    const qreal width = textWidth(text, font);
    const QPointF origin(capsule.center().x() - width / 2,
        capsule.center().y() + (metrics.ascent() - metrics.descent()) / 2);
    const QPainterPath path = textPath(text, font).translated(origin);
    painter.setBrush(horizontalGradient(path.boundingRect(), colors));
    painter.drawPath(path);
    painter.restore();
}

GradientIcon::GradientIcon(
    const QString &systemName, const QList<QColor> &colors, qreal size, QWidget *parent)
    : QWidget(parent)
    , m_systemName(systemName)
    , m_colors(colors)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GradientIcon::sizeHint() const
{
    return ceilSize(QSizeF(m_size, m_size));
}

void GradientIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintGradientIcon(painter, QRectF(0, 0, m_size, m_size), m_systemName, m_colors);
}

CategoryThemedIcon::CategoryThemedIcon(const QString &categoryName,
    const std::optional<QString> &fallbackSystemName, qreal size, QWidget *parent)
    : QWidget(parent)
    , m_categoryName(categoryName)
    , m_fallbackSystemName(fallbackSystemName)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CategoryThemedIcon::sizeHint() const
{
    return ceilSize(QSizeF(m_size, m_size));
}

void CategoryThemedIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintCategoryThemedIcon(
        painter, QRectF(0, 0, m_size, m_size), m_categoryName, m_fallbackSystemName);
}

SizeBadge::SizeBadge(const QString &text, const QList<QColor> &colors, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_colors(colors)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SizeBadge::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QSize SizeBadge::sizeHint() const
{
    return ceilSize(sizeBadgeSize(m_text));
}

void SizeBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintSizeBadge(painter, QRectF(QPointF(0, 0), sizeBadgeSize(m_text)), m_text, m_colors);
}
