#pragma once

#include "analysis/DiskSpaceService.h"

#include <QWidget>

#include <functional>
#include <string>

class CategoryHighlight;
class DarkBottomBar;
class DiskCategoryCard;
class DiskDonutChart;
class DiskLegendGrid;
class FileManagerReveal;
class QGridLayout;
class QScrollArea;
class SecondaryActionButton;
class StorageBar;

// The disk analyzer's results: a scrolling column of the chart card (ring chart and legend), the
// storage card (bar and its legend) and the category cards in two columns (one where half the
// width would cut a card's amount or share), above a bottom bar with the disk's capacity and free
// space and "Refresh". Every view shares one highlight. Built anew for each result; reads nothing
// else. GUI thread only.
class DiskDashboardView : public QWidget
{
    Q_OBJECT
public:
    // `highlight` and `reveal` are not owned and outlive the view.
    DiskDashboardView(const DiskSpaceInfo &info, CategoryHighlight *highlight,
        FileManagerReveal *reveal, const std::string &home, std::function<void()> onRefresh,
        QWidget *parent = nullptr);

    DiskDonutChart *chart() const { return m_chart; }
    DiskLegendGrid *legend() const { return m_legend; }
    StorageBar *storageBar() const { return m_bar; }
    QList<DiskCategoryCard *> cards() const { return m_cards; }
    SecondaryActionButton *refreshButton() const { return m_refresh; }
    QScrollArea *scrollArea() const { return m_scroll; }
    int cardColumns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeCards(int columns);

    DiskDonutChart *m_chart; // these are owned through the Qt parent chain
    DiskLegendGrid *m_legend;
    StorageBar *m_bar;
    QList<DiskCategoryCard *> m_cards;
    SecondaryActionButton *m_refresh;
    QScrollArea *m_scroll = nullptr; // owned by this widget
    QGridLayout *m_grid; // owned by the scrolled content's layout
    int m_gridInsets = 0; // the grid's distance from the content's edges, both sides together
    int m_columns = 0;
};

// "Disk: 500 GB" over "Free: 187.5 GB", the left side of the dashboard's bottom bar.
QString diskTotalText(const DiskSpaceInfo &info);
QString diskFreeText(const DiskSpaceInfo &info);
