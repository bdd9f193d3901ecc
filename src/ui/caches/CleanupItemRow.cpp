/*
 * Builds one item row and its info button. The row lays out a checkbox, the name, the
 * middle-shortened path, an optional info button and the size; the name and size labels and the
 * checkbox let clicks through, so the row's own press and release toggle the item's selection. It
 * follows the item's selection and size signals through refresh. When the item has a description,
 * the info button opens a popup frame that deletes itself on close; its destroyed signal clears
 * `m_popover` and `m_showInfo`, so the next click opens a fresh one.
 */
#include "ui/caches/CleanupItemRow.h"

#include "platform/ByteCountFormatter.h"
#include "platform/PathText.h"
#include "ui/caches/CachesPresentation.h"
#include "ui/caches/CachesWidgets.h"
#include "ui/common/Drawing.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/Typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int PadTrailing = 12;
constexpr int PadVertical = 5;
constexpr qreal InfoSymbol = 12;

// Blends every channel, alpha included: t = 0 gives `from`, t = 1 gives `to`.
QColor mixed(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
        static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
        static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t),
        static_cast<float>(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

} // namespace

InfoButton::InfoButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("itemInfoButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize InfoButton::sizeHint() const
{
    // A square of the symbol's extent, rounded up.
    const int side = static_cast<int>(std::ceil(symbolExtent(InfoSymbol)));
    return QSize(side, side);
}

void InfoButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::textTertiary());
    painter.drawPath(symbolPath(QStringLiteral("questionmark.circle"), InfoSymbol)
                         .translated(QRectF(rect()).center()));
}

CleanupItemRow::CleanupItemRow(
    std::shared_ptr<CleanupItem> item, const std::string &home, QWidget *parent)
    : QWidget(parent)
    , m_item(std::move(item))
    , m_checkBox(new RowCheckBox(QStringLiteral("Select ") + pathText(m_item->name()), this))
    , m_name(makePlainLabel(
          pathText(m_item->name()), textFont(TextStyle::Body), Palette::textSecondary(), this))
    , m_path(new MiddleElidedLabel(CachesPresentation::shownPath(m_item->path(), home),
          textFont(TextStyle::Caption), Palette::textTertiary(), this))
    , m_size(makePlainLabel(QString(), textFont(TextStyle::Pill), Palette::textTertiary(), this))
{
    setObjectName(QStringLiteral("cleanupItemRow"));
    m_name->setObjectName(QStringLiteral("itemName"));
    // Wrapping lets a long name take more lines instead of widening the row.
    m_name->setWordWrap(true);
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_path->setObjectName(QStringLiteral("itemPath"));
    // Preferred replaces the Ignored width MiddleElidedLabel sets for itself: the layout starts
    // from the full path width, yet can still shrink it to its zero minimum.
    m_path->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_size->setObjectName(QStringLiteral("itemSize"));
    m_size->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *row = new QHBoxLayout(this);
    // These margins match hitArea, so a click in the padding does not toggle; CategoryRow indents
    // its dividers by LeadingInset too.
    row->setContentsMargins(LeadingInset, PadVertical, PadTrailing, PadVertical);
    row->setSpacing(8);
    row->addWidget(m_checkBox);
    auto *content = new QHBoxLayout;
    content->setSpacing(6);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(m_name);
    column->addWidget(m_path);
    content->addLayout(column);
    // Only items with a description get a button; otherwise `m_info` stays null, and toggleInfo is
    // reached only through the button's click.
    if (!m_item->itemDescription().isEmpty()) {
        m_info = new InfoButton(this);
        connect(m_info, &QAbstractButton::clicked, this, &CleanupItemRow::toggleInfo);
        content->addWidget(m_info);
    }
    // The stretch pushes the size to the trailing edge.
    content->addStretch(1);
    content->addWidget(m_size);
    row->addLayout(content, 1);

    connect(m_item.get(), &CleanupItem::isSelectedChanged, this, &CleanupItemRow::refresh);
    connect(m_item.get(), &CleanupItem::sizeChanged, this, &CleanupItemRow::refresh);
    // Brings the checkbox and size in line with the item before the first signal.
    refresh();
}

CleanupItemRow::~CleanupItemRow()
{
    // An open popover goes first, while the row it reports its closing to is still whole.
    delete m_popover;
}

QString CleanupItemRow::shownPath() const
{
    return m_path->text();
}

void CleanupItemRow::refresh()
{
    m_checkBox->setChecked(m_item->isSelected());
    // The size text is reformatted on every refresh.
    m_size->setText(formatByteCount(m_item->size()));
}

QRect CleanupItemRow::hitArea() const
{
    // The row minus its padding: the same margins as the layout.
    return rect().marginsRemoved(QMargins(LeadingInset, PadVertical, PadTrailing, PadVertical));
}

bool CleanupItemRow::isInContent(const QPoint &pos) const
{
    return hitArea().contains(pos);
}

void CleanupItemRow::mousePressEvent(QMouseEvent *event)
{
    // Records only a left press inside the content area.
    m_pressed = event->button() == Qt::LeftButton && isInContent(event->position().toPoint());
    event->accept();
}

void CleanupItemRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Toggles only when a recorded press is released inside the content area.
    const bool clicked = m_pressed && event->button() == Qt::LeftButton
        && isInContent(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (clicked)
        m_item->setSelected(!m_item->isSelected());
}

void CleanupItemRow::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void CleanupItemRow::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void CleanupItemRow::setHovered(bool hovered)
{
    if (hovered == m_isHovered)
        return;
    m_isHovered = hovered;
    Motion::animate(this, QStringLiteral("hover"), Motion::easeInOut(0.15), m_hover,
        hovered ? 1.0 : 0.0, [this](double value) {
            m_hover = value;
            // The name brightens from textSecondary toward white as hover rises; update repaints
            // the row's hover fill.
            setLabelColor(m_name, mixed(Palette::textSecondary(), Qt::white, value));
            update();
        });
}

void CleanupItemRow::toggleInfo()
{
    // A second click closes the open popover; with WA_DeleteOnClose that deletes it, and the
    // destroyed handler resets the state.
    if (m_popover) {
        m_popover->close();
        return;
    }
    m_showInfo = true;
    // A Qt::Popup window closes when the user clicks outside it; parenting it to the row ties its
    // lifetime to the row.
    m_popover = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
    m_popover->setObjectName(QStringLiteral("itemInfoPopover"));
    m_popover->setAttribute(Qt::WA_DeleteOnClose);
    // The rule targets the object name, so it does not reach the description label inside. The
    // background is written as opaque hex, and the border as #AARRGGBB so its alpha is kept.
    m_popover->setStyleSheet(
        QStringLiteral("#itemInfoPopover { background: %1; border: 1px solid %2; }")
            .arg(Palette::cardBackgroundHover().name(QColor::HexRgb),
                whiteAt(0.12).name(QColor::HexArgb)));
    auto *layout = new QVBoxLayout(m_popover);
    layout->setContentsMargins(10, 10, 10, 10);
    QLabel *text = makePlainLabel(m_item->itemDescription(), textFont(TextStyle::Detail),
        Palette::textSecondary(), m_popover);
    text->setObjectName(QStringLiteral("itemDescription"));
    text->setWordWrap(true);
    text->setMaximumWidth(240);
    layout->addWidget(text);
    // Runs on close and when the destructor deletes the popover, so `m_popover` never points at a
    // destroyed frame.
    connect(m_popover, &QObject::destroyed, this, [this] {
        m_popover = nullptr;
        m_showInfo = false;
    });
    // Sizing first gives the popover its real height, which the centring below needs.
    m_popover->adjustSize();
    // The popover opens beside the button's trailing edge, vertically centred on it.
    const QPoint anchor = m_info->mapToGlobal(QPoint(m_info->width() + 6, m_info->height() / 2));
    // With a 14 by 14 button, the anchor is 20 pixels right of its left edge and 7 down; a
    // 60-pixel-tall popover is then moved up by 30 so its middle meets the anchor.
    m_popover->move(anchor - QPoint(0, m_popover->height() / 2));
    m_popover->show();
}

void CleanupItemRow::paintEvent(QPaintEvent *)
{
    // Without hover the row paints nothing; with hover, it draws a rounded whiteAt fill whose
    // strength scales with `m_hover`, up to 0.03.
    if (m_hover <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(0.03 * m_hover));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}
