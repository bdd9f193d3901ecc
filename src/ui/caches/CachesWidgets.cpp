/*
 * Builds the small custom-painted widgets the developer-caches rows are made of: a plain-text
 * label helper, a checkbox that leaves clicks to its row, a symbol square, a label that shortens
 * its text in the middle, and a one-pixel divider. Each widget paints itself with a QPainter using
 * the shared drawing helpers. Each widget's size hint comes from a constant, a symbol extent or
 * font metrics, so the layouts give each one the room it needs.
 */
#include "ui/caches/CachesWidgets.h"

#include "ui/common/Drawing.h"
#include "ui/common/Palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

QLabel *makePlainLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Plain text format keeps a name or path containing angle brackets from being read as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    setLabelColor(label, color);
    return label;
}

void setLabelColor(QLabel *label, const QColor &color)
{
    // Text colour goes through the palette's WindowText role, which QLabel draws its text with;
    // starting from the label's current palette keeps its other roles.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

namespace {

constexpr int CheckBoxSide = 16;

} // namespace

RowCheckBox::RowCheckBox(const QString &accessibleName, QWidget *parent)
    : QCheckBox(parent)
{
    setAccessibleName(accessibleName);
    // Presses pass through to the row beneath, which does the toggling; without this a click on
    // the box would be taken by the checkbox itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize RowCheckBox::sizeHint() const
{
    return QSize(CheckBoxSide, CheckBoxSide);
}

void RowCheckBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The one-pixel inset keeps antialiased edges inside the widget: with the 16-pixel side the
    // box is 14 by 14.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accentBlue());
        painter.drawRoundedRect(box, 4, 4);
        painter.setBrush(Qt::white);
        painter.drawPath(symbolPath(QStringLiteral("checkmark"), 11).translated(box.center()));
        return;
    }
    // Unchecked look: a thin outline over a faint fill; the extra half-pixel inset keeps the
    // 1-pixel stroke, which is centred on the outline, inside the box.
    painter.setPen(QPen(whiteAt(0.35), 1));
    painter.setBrush(whiteAt(0.06));
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

SymbolView::SymbolView(
    const QString &systemName, qreal pointSize, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_systemName(systemName)
    , m_pointSize(pointSize)
    , m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolView::sizeHint() const
{
    // Rounds the extent up so a fractional symbol is not clipped, e.g. an extent of 13.2 gives a
    // 14 by 14 square.
    const int side = static_cast<int>(std::ceil(symbolExtent(m_pointSize)));
    return QSize(side, side);
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawPath(symbolPath(m_systemName, m_pointSize).translated(QRectF(rect()).center()));
}

MiddleElidedLabel::MiddleElidedLabel(
    const QString &text, const QFont &font, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_font(font)
    , m_color(color)
{
    // Ignored width lets the layout give the label less room than its text, which the paint then
    // shortens.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void MiddleElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The size hint depends on the text's width, so the layout is told to ask again.
    updateGeometry();
    update();
}

QString MiddleElidedLabel::shownText() const
{
    // Recomputed from the current width on every call; nothing is cached.
    return elideMiddle(m_text, m_font, width());
}

QSize MiddleElidedLabel::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    // Preferred size is the full, unshortened text width and one line's height, both rounded up.
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))),
        static_cast<int>(std::ceil(metrics.height())));
}

QSize MiddleElidedLabel::minimumSizeHint() const
{
    // Zero minimum width lets the layout shrink it fully while keeping one line's height.
    return QSize(0, sizeHint().height());
}

void MiddleElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(m_color);
    const QFontMetricsF metrics(m_font);
    // Putting the baseline at the ascent puts the top of the line at the top of the widget.
    painter.drawText(QPointF(0, metrics.ascent()), shownText());
}

RowDivider::RowDivider(int indent, QWidget *parent)
    : QWidget(parent)
    , m_indent(indent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RowDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Covers from `m_indent` to the right edge, one pixel high.
    painter.fillRect(QRect(m_indent, 0, width() - m_indent, 1), whiteAt(0.08));
}
