#include "app/Sidebar.h"

#include "app/TextLabel.h"
#include "ui/common/Drawing.h"
#include "ui/common/Icons.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/ProgressRing.h"
#include "ui/common/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr qreal IconSize = 28;
constexpr qreal RowPaddingX = 10;
constexpr qreal RowPaddingY = 8;
constexpr qreal RowSpacing = 10;
constexpr qreal SpinnerFrame = 16;

constexpr std::array<SidebarSection, 6> PrimarySections { SidebarSection::caches,
    SidebarSection::nodeModules, SidebarSection::projectScanner, SidebarSection::largeFiles,
    SidebarSection::duplicates, SidebarSection::diskAnalyzer };
constexpr std::array<SidebarSection, 2> SecondarySections { SidebarSection::folderAccess,
    SidebarSection::settings };

// The brand mark of the header: a quill's feather.
const QString BrandSymbol = QStringLiteral("leaf.fill");

// A 1-point line of white at 0.04, the footer's divider.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), whiteAt(0.04));
    }
};

// The brand symbol filled with the accent gradient, top-leading to bottom-trailing.
class BrandMark : public QWidget
{
public:
    explicit BrandMark(QWidget *parent)
        : QWidget(parent)
    {
        const int side = qCeil(symbolExtent(16));
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path = symbolPath(BrandSymbol, 16);
        path.translate(rect().center() + QPointF(0.5, 0.5));
        painter.fillPath(path,
            diagonalGradient(
                QRectF(rect()), { Palette::accentBlue(), Palette::accentLightBlue() }));
    }
};

} // namespace

namespace SidebarAppearance {

QString symbol(SidebarSection section)
{
    switch (section) {
    case SidebarSection::caches:
        return QStringLiteral("externaldrive.fill");
    case SidebarSection::nodeModules:
        return QStringLiteral("folder.fill");
    case SidebarSection::projectScanner:
        return QStringLiteral("folder.badge.gearshape");
    case SidebarSection::largeFiles:
        return QStringLiteral("doc.fill");
    case SidebarSection::duplicates:
        return QStringLiteral("doc.on.doc.fill");
    case SidebarSection::diskAnalyzer:
        return QStringLiteral("chart.pie.fill");
    case SidebarSection::folderAccess:
        return QStringLiteral("folder.badge.plus");
    case SidebarSection::settings:
        return QStringLiteral("gearshape.fill");
    }
    return {};
}

QList<QColor> gradient(SidebarSection section)
{
    switch (section) {
    case SidebarSection::caches:
        return { Palette::accentBlue(), systemColor(SystemColor::Cyan) };
    case SidebarSection::nodeModules:
        return { systemColor(SystemColor::Orange), systemColor(SystemColor::Yellow) };
    case SidebarSection::projectScanner:
        return { QColor::fromRgbF(0.65f, 0.4f, 1.0f), systemColor(SystemColor::Pink) };
    case SidebarSection::largeFiles:
        return { systemColor(SystemColor::Red), systemColor(SystemColor::Orange) };
    case SidebarSection::duplicates:
        return { systemColor(SystemColor::Teal), systemColor(SystemColor::Mint) };
    case SidebarSection::diskAnalyzer:
        return { Palette::accentGreen(), systemColor(SystemColor::Cyan) };
    case SidebarSection::folderAccess:
        return { Palette::accentAmber(), systemColor(SystemColor::Orange) };
    case SidebarSection::settings:
        return { whiteAt(0.5), whiteAt(0.3) };
    }
    return {};
}

QString key(SidebarSection section)
{
    switch (section) {
    case SidebarSection::caches:
        return QStringLiteral("caches");
    case SidebarSection::nodeModules:
        return QStringLiteral("nodeModules");
    case SidebarSection::projectScanner:
        return QStringLiteral("projectScanner");
    case SidebarSection::largeFiles:
        return QStringLiteral("largeFiles");
    case SidebarSection::duplicates:
        return QStringLiteral("duplicates");
    case SidebarSection::diskAnalyzer:
        return QStringLiteral("diskAnalyzer");
    case SidebarSection::folderAccess:
        return QStringLiteral("folderAccess");
    case SidebarSection::settings:
        return QStringLiteral("settings");
    }
    return {};
}

} // namespace SidebarAppearance

SidebarRow::SidebarRow(SidebarSection section, QWidget *parent)
    : QAbstractButton(parent)
    , m_section(section)
{
    setObjectName(QStringLiteral("sidebarRow-") + SidebarAppearance::key(section));
    setText(SidebarSections::rawValue(section));
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SidebarRow::sizeHint() const
{
    return QSize(Sidebar::Width - 24, qRound(IconSize + 2 * RowPaddingY));
}

void SidebarRow::setSelected(bool selected)
{
    if (m_isSelected == selected)
        return;
    m_isSelected = selected;
    // The selection background moves between rows within 0.2 s.
    Motion::animate(this, QStringLiteral("selection"), Motion::easeInOut(0.2), m_highlight,
        selected ? 1.0 : 0.0, [this](double value) {
            m_highlight = value;
            update();
        });
    update();
}

void SidebarRow::setBadge(const SidebarBadge &badge)
{
    if (m_badge == badge)
        return;
    m_badge = badge;
    const bool spins = badge.kind == SidebarBadge::Kind::Spinner;
    if (spins && !m_spinner) {
        m_spinner = new ProgressRing(
            -1, 2, 10, { whiteAt(0.7), whiteAt(0.25) }, ProgressRing::Percentage::Hidden, this);
        m_spinner->setObjectName(QStringLiteral("sidebarSpinner"));
        m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
        placeSpinner();
        m_spinner->show();
    } else if (!spins && m_spinner) {
        delete m_spinner;
        m_spinner = nullptr;
    }
    update();
}

void SidebarRow::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    placeSpinner();
}

void SidebarRow::placeSpinner()
{
    if (!m_spinner)
        return;
    const QRectF frame(width() - RowPaddingX - SpinnerFrame, (height() - SpinnerFrame) / 2,
        SpinnerFrame, SpinnerFrame);
    m_spinner->placeCentred(frame.center());
}

void SidebarRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect());
    if (m_highlight > 0) {
        QPainterPath background;
        background.addRoundedRect(area, 10, 10);
        painter.fillPath(background, whiteAt(0.08 * m_highlight));
    }

    const QRectF icon(RowPaddingX, (area.height() - IconSize) / 2, IconSize, IconSize);
    paintGradientIcon(painter, icon, SidebarAppearance::symbol(m_section),
        m_isSelected ? SidebarAppearance::gradient(m_section)
                     : QList<QColor> { whiteAt(0.4), whiteAt(0.3) });

    qreal trailing = area.width() - RowPaddingX;
    if (m_badge.kind == SidebarBadge::Kind::Size) {
        const QSizeF size = sizeBadgeSize(m_badge.text);
        const QRectF capsule(trailing - size.width(), (area.height() - size.height()) / 2,
            size.width(), size.height());
        paintSizeBadge(painter, capsule, m_badge.text, SidebarAppearance::gradient(m_section));
        trailing = capsule.left() - RowSpacing;
    } else if (m_badge.kind == SidebarBadge::Kind::Spinner) {
        trailing -= SpinnerFrame + RowSpacing;
    }

    const QFont font = textFont(m_isSelected ? TextStyle::RowTitle : TextStyle::Pill);
    painter.setFont(font);
    painter.setPen(m_isSelected ? QColor(Qt::white) : whiteAt(0.55));
    const qreal left = icon.right() + RowSpacing;
    const QRectF titleRect(left, 0, qMax<qreal>(0, trailing - left), area.height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(text(), Qt::ElideRight, qRound(titleRect.width())));
}

Sidebar::Sidebar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(Width);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->setContentsMargins(0, 20, 0, 24);
    header->addStretch(1);
    header->addWidget(new BrandMark(this), 0, Qt::AlignVCenter);
    auto *name = makeTextLabel(QStringLiteral("Quillbay"), 14, QFont::Bold, whiteAt(0.9), this);
    header->addWidget(name, 0, Qt::AlignVCenter);
    header->addStretch(1);
    column->addLayout(header);

    auto addRow = [this](SidebarSection section, QVBoxLayout *group) {
        auto *row = new SidebarRow(section, this);
        connect(
            row, &QAbstractButton::clicked, this, [this, section] { emit sectionChosen(section); });
        m_rows[static_cast<std::size_t>(section)] = row;
        group->addWidget(row);
    };

    auto *primary = new QVBoxLayout;
    primary->setSpacing(4);
    primary->setContentsMargins(12, 0, 12, 0);
    for (SidebarSection section : PrimarySections)
        addRow(section, primary);
    column->addLayout(primary);
    column->addStretch(1);

    auto *footer = new QVBoxLayout;
    footer->setSpacing(2);
    footer->setContentsMargins(12, 0, 12, 12);
    auto *divider = new QVBoxLayout;
    divider->setContentsMargins(12, 0, 12, 6);
    divider->addWidget(new Divider(this));
    footer->addLayout(divider);
    for (SidebarSection section : SecondarySections)
        addRow(section, footer);
    column->addLayout(footer);
}

SidebarRow *Sidebar::row(SidebarSection section) const
{
    return m_rows[static_cast<std::size_t>(section)];
}

void Sidebar::setFacts(const SidebarFacts &facts)
{
    for (SidebarRow *row : m_rows)
        row->setBadge(SidebarBadges::badge(row->section(), facts));
}

void Sidebar::setSelectedSection(std::optional<SidebarSection> section)
{
    for (SidebarRow *row : m_rows)
        row->setSelected(section == row->section());
}

void Sidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::barBackground());
    // The divider along the trailing edge.
    painter.fillRect(QRectF(width() - 1, 0, 1, height()), whiteAt(0.04));
}
