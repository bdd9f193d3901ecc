#pragma once

#include "ui/tools/ToolSection.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class AnimatedCountUp;
class MiniSwitch;
class SecondaryActionButton;
class SegmentedPicker;

// Everything above the rows of a tool results screen, scrolling away with them: the title with
// its counts and the amount counting up, the biggest-offenders card (project results), the sort
// row, the filter switches, and the selection row with its count line. It spans the list's full
// width and insets its content by the list's padding, so the card's shadow has room. Texts are
// handed in by the screen; the controls are reached through the accessors. GUI thread only.
class ResultsHeader : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        ToolSection section;
        QStringList switchLabels; // the filter row's switches; none: no filter row
        bool hasOffendersCard = false;
        int spacing = 12; // between the header, the card, the sort block and the selection row
        int inset = 24; // the list's padding
    };

    struct OffenderRow
    {
        QString title; // "project/folder"
        QString path; // the project's path in home form
        std::int64_t size = 0;
    };

    struct Geometry
    {
        qreal titleBaseline;
        qreal countsBaseline;
        qreal amountLabelBaseline;
        QRect amount;
        QRectF offendersCard; // empty without rows
        qreal sortRowCentreY;
        QRectF sortSymbol;
        qreal sortLabelLeft;
        QRect picker;
        std::vector<QRect> switches;
        QPoint selectAllTopLeft;
        QPoint deselectAllTopLeft;
        qreal selectionRowCentreY;
        int height;
    };

    explicit ResultsHeader(Options options, QWidget *parent = nullptr);

    void setCounts(const QString &counts);
    void setAmount(std::int64_t bytes);
    void setCountLine(const std::optional<QString> &line);
    void setOffenders(std::vector<OffenderRow> rows);

    QString counts() const { return m_counts; }
    std::optional<QString> countLine() const { return m_countLine; }
    const std::vector<OffenderRow> &offenders() const { return m_offenders; }
    AnimatedCountUp *amount() const { return m_amount; }
    SegmentedPicker *picker() const { return m_picker; }
    MiniSwitch *filterSwitch(int index) const
    {
        return m_switches.at(static_cast<std::size_t>(index));
    }
    SecondaryActionButton *selectAllButton() const { return m_selectAll; }
    SecondaryActionButton *deselectAllButton() const { return m_deselectAll; }

    Geometry layoutFor(int width) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    void paintOffenders(QPainter &painter, const QRectF &card) const;
    qreal offendersHeight() const;

    Options m_options;
    QString m_counts;
    std::optional<QString> m_countLine;
    std::vector<OffenderRow> m_offenders;
    AnimatedCountUp *m_amount; // owned by this widget
    SegmentedPicker *m_picker; // owned by this widget
    std::vector<MiniSwitch *> m_switches; // owned by this widget
    SecondaryActionButton *m_selectAll; // owned by this widget
    SecondaryActionButton *m_deselectAll; // owned by this widget
};
