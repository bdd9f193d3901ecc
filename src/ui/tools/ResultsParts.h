#pragma once

#include "ui/common/Drawing.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class SecondaryActionButton;

// The bottom bar's left block: "Total: …" and, when given, "Selected: …" below it.
class TotalsLabel : public QWidget
{
    Q_OBJECT
public:
    explicit TotalsLabel(QWidget *parent = nullptr);

    void setTexts(const QString &total, const std::optional<QString> &selected);
    QString total() const { return m_total; }
    std::optional<QString> selected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_total;
    std::optional<QString> m_selected;
};

// The results screen of a scan that found nothing: a green check on its glow, the section's
// title and message, and "Scan Again". Stateless; GUI thread only.
class CleanStateView : public QWidget
{
    Q_OBJECT
public:
    CleanStateView(const QString &title, const QString &message, std::function<void()> onScanAgain,
        QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString message() const { return m_messageText; }
    SecondaryActionButton *scanAgainButton() const { return m_scanAgain; }

    struct Geometry
    {
        QPointF iconCentre;
        qreal titleBaseline;
        qreal messageTop;
        QPoint buttonTopLeft;
    };
    Geometry layoutFor(const QSize &size) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_title;
    QString m_messageText;
    CentredParagraph m_message;
    SecondaryActionButton *m_scanAgain; // owned by this widget
};
