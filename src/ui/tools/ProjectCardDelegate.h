#pragma once

#include "ui/common/RowListView.h"

#include <QByteArray>
#include <QHash>
#include <QRectF>

#include <string>

class ProjectListModel;

// Paints the project cards of the Project Scanner results from the flattened rows of a
// ProjectListModel: the card frame once per card (brighter, with a purple-to-pink border, while
// the pointer is over it), the header with its expand chevron, icon, name, path, total and folder
// count, and the folder rows with their checkbox, coloured icon, name, date, size, reveal button
// and dividers. `home` is the folder shown as "~". GUI thread only.
class ProjectCardDelegate final : public RowDelegate
{
public:
    struct HeaderGeometry
    {
        QRectF chevron; // the expand button's click area
        QRectF icon;
        qreal textLeft;
        qreal right;
    };
    struct FolderGeometry
    {
        QRectF background; // the padded row, tinted while hovered
        QRectF stack; // the click area
        QRectF checkbox;
        QRectF icon;
        qreal textLeft;
        QRectF reveal;
    };

    // `model` is not owned and outlives the delegate.
    ProjectCardDelegate(const ProjectListModel *model, std::string home);

    static int headerHeight();
    static int folderHeight(bool isLast);
    static HeaderGeometry headerGeometry(const QRectF &rowRect);
    static FolderGeometry folderGeometry(const QRectF &rowRect, bool isLast);

    // How far the chevron of the card of `projectPath` has turned: 0 pointing right, 1 down.
    void setChevronTurn(const std::string &projectPath, qreal turn);
    qreal chevronTurn(int group) const;
    // Forgets every turn: each chevron shows its card's expanded state again.
    void clearChevronTurns() { m_turns.clear(); }

    int rowHeight(int row) const override;
    int gapAfter(int row) const override;
    void paintRow(QPainter &painter, const Context &context) const override;
    Part hitTest(const QRect &rowRect, int row, const QPoint &pos) const override;
    std::optional<std::pair<int, int>> groupRows(int row) const override;
    void paintGroup(
        QPainter &painter, const QRect &groupRect, int firstRow, qreal hover) const override;

private:
    void paintHeader(QPainter &painter, const Context &context) const;
    void paintFolder(QPainter &painter, const Context &context) const;

    const ProjectListModel *m_model; // not owned
    std::string m_home;
    QHash<QByteArray, qreal> m_turns; // cards whose chevron is turning or turned by the user
};
