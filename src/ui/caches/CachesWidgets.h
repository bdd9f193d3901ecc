#pragma once

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

// Small pieces the developer-caches screens are built from. GUI thread only.

// A label that shows its text as plain characters (a name or a path never turns into markup),
// in `font` and `color`.
QLabel *makePlainLabel(
    const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);
void setLabelColor(QLabel *label, const QColor &color);

// A checkbox drawn in the section's look (a rounded square, filled with the accent and a check
// mark when on). It takes no clicks of its own: the row around it toggles the value, so the whole
// row is the hit area. It keeps the checkbox role and name for accessibility.
class RowCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit RowCheckBox(const QString &accessibleName, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One symbol from the symbol table in a flat colour, centred in a square of its extent.
class SymbolView : public QWidget
{
    Q_OBJECT
public:
    SymbolView(
        const QString &systemName, qreal pointSize, const QColor &color, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_systemName;
    qreal m_pointSize;
    QColor m_color;
};

// One line of plain text shortened in its middle when it does not fit its width.
class MiddleElidedLabel : public QWidget
{
    Q_OBJECT
public:
    MiddleElidedLabel(
        const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString &text);
    // The text as painted at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
};

// The thin line between two item rows, starting `indent` from the leading edge.
class RowDivider : public QWidget
{
    Q_OBJECT
public:
    explicit RowDivider(int indent, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_indent;
};
