#pragma once

#include "model/CleanupItem.h"

#include <QAbstractButton>
#include <QWidget>

#include <memory>
#include <string>

class QFrame;
class QLabel;
class MiddleElidedLabel;
class RowCheckBox;

// The small "?" after an item's name that opens its description.
class InfoButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit InfoButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One cache item inside an expanded category card: its checkbox, its name (wrapping when long),
// its shown path (the home as "~", shortened in the middle), a "?" that opens the description in
// a popover when there is one, and its size. A click anywhere in the row but on the "?" flips the
// item's selection; clicks on the paddings do nothing. Follows the item's size and selection
// through its signals. Writes only the item's isSelected. GUI thread only.
class CleanupItemRow : public QWidget
{
    Q_OBJECT
public:
    // `home` is the folder shown as "~".
    CleanupItemRow(
        std::shared_ptr<CleanupItem> item, const std::string &home, QWidget *parent = nullptr);
    ~CleanupItemRow() override;

    const std::shared_ptr<CleanupItem> &item() const { return m_item; }
    RowCheckBox *checkBox() const { return m_checkBox; }
    InfoButton *infoButton() const { return m_info; } // null without a description
    QString shownPath() const;
    // The part of the row that takes clicks: the row inside its paddings.
    QRect hitArea() const;
    bool isHovered() const { return m_isHovered; }
    bool isShowingInfo() const { return m_showInfo; }
    // The popover with the description while it is open, else null.
    QFrame *infoPopover() const { return m_popover; }

    // Leading padding of the row's content, where the dividers between rows start.
    static constexpr int LeadingInset = 44;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setHovered(bool hovered);
    void refresh();
    void toggleInfo();
    bool isInContent(const QPoint &pos) const;

    std::shared_ptr<CleanupItem> m_item;
    RowCheckBox *m_checkBox; // owned by this widget
    QLabel *m_name; // owned by this widget
    MiddleElidedLabel *m_path; // owned by this widget
    InfoButton *m_info = nullptr; // owned by this widget
    QLabel *m_size; // owned by this widget
    QFrame *m_popover = nullptr; // owned by this widget while open
    qreal m_hover = 0;
    bool m_isHovered = false;
    bool m_showInfo = false;
    bool m_pressed = false;
};
