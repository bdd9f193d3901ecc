#include "ui/analysis/StorageBar.h"

#include "ui/analysis/CategoryHighlight.h"
#include "ui/common/Drawing.h"
#include "ui/common/Motion.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

StorageBar::StorageBar(const DiskSpaceInfo &info, CategoryHighlight *highlight, QWidget *parent)
    : QWidget(parent)
    , m_info(info)
    , m_highlight(highlight)
{
    setMouseTracking(true);
    setFixedHeight(24);
    connect(m_highlight, &CategoryHighlight::changed, this, qOverload<>(&QWidget::update));
}

void StorageBar::setInfo(const DiskSpaceInfo &info)
{
    m_info = info;
    update();
}

std::vector<StorageBarPiece> StorageBar::pieces() const
{
    // The pieces spring from 0 to their widths; the minimum width holds once they are there.
    std::vector<StorageBarPiece> laidOut = storageBarPieces(m_info, width(), m_appeared);
    if (m_appeared && m_growth != 1.0) {
        qreal x = 0;
        for (StorageBarPiece &piece : laidOut) {
            if (&piece != &laidOut.front())
                x += StorageBarGap;
            piece.x = x;
            piece.width = std::max<qreal>(0, piece.width * m_growth);
            x += piece.width;
        }
    }
    return laidOut;
}

void StorageBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    Motion::animate(this, QStringLiteral("grow"), Motion::spring(0.6, 0.8), 0, 1, [this](double v) {
        m_growth = v;
        update();
    });
}

const StorageBarPiece *StorageBar::pieceAt(
    const std::vector<StorageBarPiece> &laidOut, qreal x) const
{
    for (const StorageBarPiece &piece : laidOut) {
        if (x >= piece.x && x < piece.x + piece.width)
            return &piece;
    }
    return nullptr;
}

void StorageBar::mouseMoveEvent(QMouseEvent *event)
{
    const std::vector<StorageBarPiece> laidOut = pieces();
    const StorageBarPiece *piece = pieceAt(laidOut, event->position().x());
    setPointerPiece(
        piece && piece->isInteractive ? std::optional<QString>(piece->id) : std::nullopt);
    QWidget::mouseMoveEvent(event);
}

void StorageBar::leaveEvent(QEvent *event)
{
    setPointerPiece(std::nullopt);
    QWidget::leaveEvent(event);
}

void StorageBar::setPointerPiece(const std::optional<QString> &id)
{
    if (id == m_pointerPiece)
        return;
    const bool left = m_pointerPiece.has_value();
    m_pointerPiece = id;
    if (left)
        m_highlight->setValue(std::nullopt);
    if (id)
        m_highlight->setValue(id);
}

bool StorageBar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const std::vector<StorageBarPiece> laidOut = pieces();
        if (const StorageBarPiece *piece = pieceAt(laidOut, help->pos().x()))
            QToolTip::showText(help->globalPos(), piece->toolTip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void StorageBar::paintEvent(QPaintEvent *)
{
    const std::vector<StorageBarPiece> laidOut = pieces();
    if (laidOut.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 5, 5);
    painter.setClipPath(clip);
    painter.setPen(Qt::NoPen);
    const qreal h = height();
    for (const StorageBarPiece &piece : laidOut) {
        if (piece.width <= 0)
            continue;
        const bool hovered = piece.isInteractive && m_highlight->isHighlighted(piece.id);
        // A hovered piece grows 1.2 times about its centre; the clip trims what leaves the bar.
        const qreal pieceHeight = hovered ? h * 1.2 : h;
        const QRectF box(piece.x, (h - pieceHeight) / 2, piece.width, pieceHeight);
        painter.setOpacity(piece.isInteractive && !hovered ? 0.85 : 1.0);
        painter.setBrush(horizontalGradient(box, piece.colors));
        painter.drawRoundedRect(box, 3, 3);
    }
}
