#pragma once

#include "app/SidebarBadges.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>

#include <array>
#include <optional>

class ProgressRing;

namespace SidebarAppearance {
// The fixed look of each section's row: its symbol and its two gradient colours.
QString symbol(SidebarSection section);
QList<QColor> gradient(SidebarSection section);
// "caches", "nodeModules", ...: the part of each row's objectName after "sidebarRow-".
QString key(SidebarSection section);
} // namespace SidebarAppearance

// One row of the sidebar: the section's icon (its gradient when selected, grey otherwise), its
// title and its badge. Painted in one pass; the spinner is a child ring shown only while the
// section scans. No hover effect. GUI thread.
class SidebarRow : public QAbstractButton
{
    Q_OBJECT

public:
    SidebarRow(SidebarSection section, QWidget *parent = nullptr);

    SidebarSection section() const { return m_section; }
    void setSelected(bool selected);
    bool isSelected() const { return m_isSelected; }
    void setBadge(const SidebarBadge &badge);
    const SidebarBadge &badge() const { return m_badge; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSpinner();

    SidebarSection m_section;
    bool m_isSelected = false;
    double m_highlight = 0; // the selection background's strength, 0 to 1
    SidebarBadge m_badge;
    ProgressRing *m_spinner = nullptr; // owned by this row; exists while the badge is a spinner
};

// The window's left column: the product name, the six tool sections, and Folder Access and
// Settings at the bottom, each with its live badge. It shows what it is given (the facts and the
// selected section) and reports a chosen row; SidebarBinding feeds it from a view model. GUI
// thread.
class Sidebar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Width = 300;

    explicit Sidebar(QWidget *parent = nullptr);

    void setFacts(const SidebarFacts &facts);
    void setSelectedSection(std::optional<SidebarSection> section);
    SidebarRow *row(SidebarSection section) const;

signals:
    void sectionChosen(SidebarSection section);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<SidebarRow *, 8> m_rows {}; // owned by the Qt parent, in section order
};
