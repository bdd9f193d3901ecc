#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class CapsuleButton;
class QBoxLayout;
class QHBoxLayout;
class QMessageBox;
class QScrollArea;

// Small pieces shared by the onboarding, Folder Access and Settings screens: symbols as widgets,
// the tinted status capsule, the small icon-tile button, a rounded card, a slot that lays a capsule
// button out by its capsule, a section header and the removal/revoke confirmation. GUI thread.

// One system symbol at a point size, filled with one colour or a top-leading to bottom-trailing
// gradient of two; the widget is the symbol's layout square.
class GradientSymbol : public QWidget
{
    Q_OBJECT
public:
    GradientSymbol(const QString &name, qreal pointSize, const QList<QColor> &colors,
        QWidget *parent = nullptr);

    const QString &symbolName() const { return m_name; }
    const QList<QColor> &colors() const { return m_colors; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qreal m_pointSize;
    QList<QColor> m_colors;
};

// A text in 11 points semibold in `color`, padded 10 by 4 on a capsule of the colour at 0.15.
class StatusBadge : public QWidget
{
    Q_OBJECT
public:
    StatusBadge(const QString &text, const QColor &color, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
};

// A plain button whose face is a 28-point tile (white at 0.05, corner radius 6) holding a symbol
// of 13 points in the secondary text colour. The tooltip names its action.
class IconTileButton : public QAbstractButton
{
    Q_OBJECT
public:
    IconTileButton(const QString &symbol, const QString &toolTip, std::function<void()> action,
        QWidget *parent = nullptr);

    const QString &symbolName() const { return m_symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
};

// A rounded rectangle (corner radius 14) filled with the card colour, or the hover colour while
// hovered, with a 1-point border inside its outline: a solid hairline, or the dashed line of an
// exclusion (6 drawn, 4 gap) whose colour runs from the hairline to the tertiary text at 0.15.
class RoundedCard : public QWidget
{
    Q_OBJECT
public:
    enum class Border { Solid, Dashed };

    explicit RoundedCard(Border border = Border::Solid, QWidget *parent = nullptr);

    Border border() const { return m_border; }
    // 0 at rest, 1 hovered; the fill blends between the two card colours.
    qreal hoverProgress() const { return m_hover; }
    void setHoverProgress(qreal progress);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Border m_border;
    qreal m_hover = 0;
};

// Reserves a capsule button's own size in a layout and keeps the button, a sibling of the slot,
// over it: the button's shadow room then overlaps its neighbours instead of widening the gaps.
class CapsuleSlot : public QWidget
{
    Q_OBJECT
public:
    // `button` is moved to the slot's parent (which must exist) and owned there.
    CapsuleSlot(CapsuleButton *button, QWidget *parent);

    CapsuleButton *button() const { return m_button; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void place();

    CapsuleButton *m_button; // owned by the slot's parent
};

// A vertical scroll area without frame or fill, so the background behind the screen shows
// through; `content` (made here) is its widget and follows its width.
QScrollArea *transparentScrollArea(QWidget *parent, QWidget **content);

// Takes every item out of `layout`; its widgets are hidden now and deleted once the event that
// changed the list has returned (a row's own button may have started it).
void clearLayout(QBoxLayout *layout);

// A section header: a 24-point gradient tile with `symbol`, then the title (15 points, bold,
// white) with the subtitle under it (11 points, tertiary) when there is one; 8 points apart.
QHBoxLayout *sectionHeader(const QString &symbol, const QList<QColor> &colors, const QString &title,
    const QString &subtitle, QWidget *parent);

// A window-modal confirmation over `host`: `title`, `message` (plain text), "Cancel" and a
// destructive button titled `confirmTitle`. `onClosed` runs once when the box has gone, with
// true only when the destructive button was chosen; Escape and closing the box count as Cancel.
// The box deletes itself.
QMessageBox *openConfirmation(QWidget *host, const QString &title, const QString &message,
    const QString &confirmTitle, std::function<void(bool confirmed)> onClosed);

// The button of `box` titled `title`, if any.
QAbstractButton *confirmationButton(const QMessageBox *box, const QString &title);
