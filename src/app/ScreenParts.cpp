#include "app/ScreenParts.h"

#include "app/AppAppearance.h"
#include "app/TextLabel.h"
#include "ui/common/ActionButtons.h"
#include "ui/common/Drawing.h"
#include "ui/common/Icons.h"
#include "ui/common/Palette.h"
#include "ui/common/Typography.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal CardRadius = 14;
constexpr int TileSide = 28;

QSize ceilSize(const QSizeF &size)
{
    return QSize(
        static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

} // namespace

GradientSymbol::GradientSymbol(
    const QString &name, qreal pointSize, const QList<QColor> &colors, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_pointSize(pointSize)
    , m_colors(colors)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GradientSymbol::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(symbolExtent(m_pointSize)));
    return QSize(side, side);
}

void GradientSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = symbolPath(m_name, m_pointSize).translated(QRectF(rect()).center());
    if (m_colors.size() == 1)
        painter.fillPath(path, m_colors.first());
    else
        painter.fillPath(path, diagonalGradient(path.boundingRect(), m_colors));
}

StatusBadge::StatusBadge(const QString &text, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StatusBadge::sizeHint() const
{
    const QFont font = textFont(TextStyle::Badge);
    return ceilSize(QSizeF(textWidth(m_text, font) + 20, QFontMetricsF(font).height() + 8));
}

void StatusBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect());
    const qreal radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(m_color, 0.15));
    painter.drawRoundedRect(capsule, radius, radius);
    const QFont font = textFont(TextStyle::Badge);
    const QFontMetricsF metrics(font);
    const qreal baseline = capsule.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    paintCentredLine(painter, m_text, font, m_color, capsule.center().x(), baseline);
}

IconTileButton::IconTileButton(
    const QString &symbol, const QString &toolTip, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    setToolTip(toolTip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

QSize IconTileButton::sizeHint() const
{
    return QSize(TileSide, TileSide);
}

void IconTileButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(0.05));
    painter.drawRoundedRect(tile, 6, 6);
    const QPainterPath symbol = symbolPath(m_symbol, 13).translated(tile.center());
    painter.fillPath(symbol, Palette::textSecondary());
    if (hasFocus()) {
        painter.setPen(QPen(Palette::accentBlue(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
    }
}

RoundedCard::RoundedCard(Border border, QWidget *parent)
    : QWidget(parent)
    , m_border(border)
{
}

void RoundedCard::setHoverProgress(qreal progress)
{
    if (m_hover == progress)
        return;
    m_hover = progress;
    update();
}

void RoundedCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect());
    const QColor &rest = Palette::cardBackground();
    const QColor &hover = Palette::cardBackgroundHover();
    const auto mix = [this](qreal a, qreal b) { return a + (b - a) * m_hover; };
    const QColor fill = QColor::fromRgbF(static_cast<float>(mix(rest.redF(), hover.redF())),
        static_cast<float>(mix(rest.greenF(), hover.greenF())),
        static_cast<float>(mix(rest.blueF(), hover.blueF())));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(card, CardRadius, CardRadius);

    // Inside the outline, so the border never grows the card.
    const QRectF border = card.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = CardRadius - 0.5;
    QPen pen;
    pen.setWidthF(1);
    if (m_border == Border::Solid) {
        pen.setColor(Palette::hairline());
    } else {
        pen.setBrush(horizontalGradient(
            card, { Palette::hairline(), withOpacity(Palette::textTertiary(), 0.15) }));
        // Dash lengths are in pen widths: 6 points drawn, 4 points gap at width 1.
        pen.setDashPattern({ 6, 4 });
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(border, radius, radius);
}

CapsuleSlot::CapsuleSlot(CapsuleButton *button, QWidget *parent)
    : QWidget(parent)
    , m_button(button)
{
    Q_ASSERT(parent);
    m_button->setParent(parent);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CapsuleSlot::sizeHint() const
{
    return m_button->capsuleSize();
}

void CapsuleSlot::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    place();
}

void CapsuleSlot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void CapsuleSlot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    place();
    m_button->show();
}

void CapsuleSlot::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_button->hide();
}

void CapsuleSlot::place()
{
    m_button->placeCapsule(geometry().topLeft());
    m_button->raise();
}

QScrollArea *transparentScrollArea(QWidget *parent, QWidget **content)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    *content = new QWidget(scroll);
    (*content)->setAutoFillBackground(false);
    scroll->setWidget(*content);
    return scroll;
}

void clearLayout(QBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

QHBoxLayout *sectionHeader(const QString &symbol, const QList<QColor> &colors, const QString &title,
    const QString &subtitle, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new GradientIcon(symbol, colors, 24, parent), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeTextLabel(title, 15, QFont::Bold, Qt::white, parent));
    if (!subtitle.isEmpty())
        texts->addWidget(
            makeTextLabel(subtitle, 11, QFont::Normal, Palette::textTertiary(), parent));
    row->addLayout(texts);
    row->addStretch(1);
    return row;
}

QMessageBox *openConfirmation(QWidget *host, const QString &title, const QString &message,
    const QString &confirmTitle, std::function<void(bool confirmed)> onClosed)
{
    auto *box = new QMessageBox(host);
    box->setObjectName(QStringLiteral("confirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(message);
    // Again now that the informative label exists: a folder's name is never markup.
    box->setTextFormat(Qt::PlainText);
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton *confirm = box->addButton(confirmTitle, QMessageBox::DestructiveRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    AppAppearance::styleMessageBox(*box);
    QObject::connect(box, &QDialog::finished, box, [box, confirm, onClosed = std::move(onClosed)] {
        const bool confirmed = box->clickedButton() == confirm;
        if (onClosed)
            onClosed(confirmed);
    });
    box->open();
    return box;
}

QAbstractButton *confirmationButton(const QMessageBox *box, const QString &title)
{
    if (!box)
        return nullptr;
    const auto buttons = box->buttons();
    for (QAbstractButton *button : buttons) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}
