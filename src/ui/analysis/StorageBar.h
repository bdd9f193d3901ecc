#pragma once

#include "analysis/DiskSpaceService.h"
#include "ui/analysis/DiskLegend.h"

#include <QHash>
#include <QWidget>

class CategoryHighlight;

// The storage card's bar: the disk's capacity as one rounded strip cut into a piece per category,
// Other and Free (storageBarPieces). The pieces grow in from zero width when the bar first comes
// on screen. Pointing at a category piece sets the shared highlight; the highlighted piece is
// drawn opaque and 1.2 times as tall, the others at 0.85. Each piece has its tooltip. Painting
// and hit-testing share storageBarPieces. GUI thread only.
class StorageBar : public QWidget
{
    Q_OBJECT
public:
    // `highlight` is not owned and outlives the bar.
    StorageBar(const DiskSpaceInfo &info, CategoryHighlight *highlight, QWidget *parent = nullptr);

    void setInfo(const DiskSpaceInfo &info);
    bool hasAppeared() const { return m_appeared; }
    // The pieces as drawn right now (their widths grow while the bar appears).
    std::vector<StorageBarPiece> pieces() const;

    QSize sizeHint() const override { return QSize(400, 24); }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    const StorageBarPiece *pieceAt(const std::vector<StorageBarPiece> &pieces, qreal x) const;
    void setPointerPiece(const std::optional<QString> &id);

    DiskSpaceInfo m_info;
    CategoryHighlight *m_highlight; // not owned; the screen's shared highlight
    bool m_appeared = false;
    qreal m_growth = 0; // 0 to 1 (a spring may overshoot) while the pieces grow in
    std::optional<QString> m_pointerPiece;
};
