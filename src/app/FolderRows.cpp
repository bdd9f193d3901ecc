#include "app/FolderRows.h"

#include "app/TextLabel.h"
#include "platform/HomePath.h"
#include "platform/PathText.h"
#include "ui/common/Drawing.h"
#include "ui/common/Icons.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/Typography.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// One line of a path in the monospaced face, shortened in its middle when the row is too narrow;
// the whole path is the tooltip.
class PathLine : public QWidget
{
public:
    PathLine(const QString &text, QWidget *parent)
        : QWidget(parent)
        , m_text(text)
        , m_font(monospacedFont(12))
    {
        setObjectName(QStringLiteral("shownPath"));
        setToolTip(text);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    const QString &text() const { return m_text; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(m_font);
        return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))),
            static_cast<int>(std::ceil(metrics.height())));
    }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(m_font);
        painter.setPen(Palette::textTertiary());
        const QFontMetricsF metrics(m_font);
        painter.drawText(QPointF(0, metrics.ascent()), elideMiddle(m_text, m_font, width()));
    }

private:
    QString m_text;
    QFont m_font;
};

// A symbol and a word in 10 points, medium, in one colour.
QWidget *markLabel(const QString &symbol, const QString &text, const QColor &color, QWidget *parent)
{
    auto *mark = new QWidget(parent);
    auto *row = new QHBoxLayout(mark);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    row->addWidget(new GradientSymbol(symbol, 10, { color }, mark), 0, Qt::AlignVCenter);
    row->addWidget(makeTextLabel(text, 10, QFont::Medium, color, mark), 0, Qt::AlignVCenter);
    return mark;
}

// The 7-point green dot of a reachable grant.
class ReachableDot : public QWidget
{
public:
    explicit ReachableDot(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(7, 7);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accentGreen());
        painter.drawEllipse(QRectF(rect()));
    }
};

QWidget *statusMark(FolderStatusMark mark, QWidget *parent)
{
    QWidget *widget = nullptr;
    switch (mark) {
    case FolderStatusMark::Stale:
        widget = markLabel(QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Stale"),
            systemColor(SystemColor::Orange), parent);
        widget->setObjectName(QStringLiteral("statusMark-stale"));
        break;
    case FolderStatusMark::Reachable:
        widget = new ReachableDot(parent);
        widget->setObjectName(QStringLiteral("statusMark-reachable"));
        break;
    case FolderStatusMark::Unreachable:
        widget = markLabel(QStringLiteral("xmark.circle.fill"), QStringLiteral("Unreachable"),
            Palette::accentRed(), parent);
        widget->setObjectName(QStringLiteral("statusMark-unreachable"));
        break;
    }
    return widget;
}

// The platform's standard gray in the dark appearance; the shared table has no gray.
QColor systemGray()
{
    return QColor(142, 142, 147);
}

QLabel *nameLabel(const std::string &displayName, QWidget *parent)
{
    QLabel *name = makeTextLabel(pathText(displayName), 14, QFont::DemiBold, Qt::white, parent);
    name->setObjectName(QStringLiteral("entryName"));
    name->setWordWrap(true);
    return name;
}

} // namespace

FolderRowLook folderRowLook(const GrantedFolder &folder)
{
    FolderRowLook look;
    if (folder.isReachable) {
        look.symbol = QStringLiteral("folder.fill");
        look.colors = { Palette::accentAmber(), systemColor(SystemColor::Orange) };
    } else {
        look.symbol = QStringLiteral("folder.fill.badge.questionmark");
        look.colors = { Palette::accentRed(), systemGray() };
    }
    if (folder.isStale)
        look.mark = FolderStatusMark::Stale;
    else if (folder.isReachable)
        look.mark = FolderStatusMark::Reachable;
    else
        look.mark = FolderStatusMark::Unreachable;
    return look;
}

std::string entryFolder(const std::string &storedPath)
{
    return storedPath.empty() ? std::string("/") : storedPath;
}

QString shownEntryPath(const std::string &storedPath, const std::string &home)
{
    return abbreviateHome(entryFolder(storedPath), home);
}

EntryRow::EntryRow(Border border, std::function<void()> onReveal, std::function<void()> onRemove,
    const QString &removeHelp, QWidget *parent)
    : RoundedCard(border, parent)
    , m_reveal(new IconTileButton(QStringLiteral("folder"),
          QStringLiteral("Reveal in File Manager"), std::move(onReveal), this))
    , m_remove(
          new IconTileButton(QStringLiteral("xmark.circle"), removeHelp, std::move(onRemove), this))
{
    m_reveal->setObjectName(QStringLiteral("revealButton"));
    m_remove->setObjectName(QStringLiteral("removeButton"));
    setAttribute(Qt::WA_Hover);
}

void EntryRow::build(
    const QString &symbol, const QList<QColor> &colors, QWidget *nameLine, const QString &shownPath)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(14);
    auto *icon = new GradientIcon(symbol, colors, 38, this);
    icon->setObjectName(QStringLiteral("entryIcon"));
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(nameLine);
    texts->addWidget(new PathLine(shownPath, this));
    row->addLayout(texts, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(m_reveal);
    buttons->addWidget(m_remove);
    row->addLayout(buttons);
}

void EntryRow::enterEvent(QEnterEvent *event)
{
    RoundedCard::enterEvent(event);
    setHovered(true);
}

void EntryRow::leaveEvent(QEvent *event)
{
    RoundedCard::leaveEvent(event);
    setHovered(false);
}

void EntryRow::setHovered(bool hovered)
{
    if (m_isHovered == hovered)
        return;
    m_isHovered = hovered;
    Motion::animate(this, QStringLiteral("hover"), Motion::easeInOut(0.15), hoverProgress(),
        hovered ? 1.0 : 0.0, [this](double value) { setHoverProgress(value); });
}

FolderRow::FolderRow(const GrantedFolder &folder, const std::string &home,
    std::function<void()> onReveal, std::function<void()> onRemove, QWidget *parent)
    : EntryRow(Border::Solid, std::move(onReveal), std::move(onRemove),
        QStringLiteral("Remove access"), parent)
    , m_folder(folder)
{
    setObjectName(QStringLiteral("folderRow"));
    const FolderRowLook look = folderRowLook(folder);
    auto *nameLine = new QWidget(this);
    auto *line = new QHBoxLayout(nameLine);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(nameLabel(folder.displayName, nameLine), 0, Qt::AlignVCenter);
    line->addWidget(statusMark(look.mark, nameLine), 0, Qt::AlignVCenter);
    line->addStretch(1);
    build(look.symbol, look.colors, nameLine, shownEntryPath(folder.path, home));
}

ExcludedRow::ExcludedRow(const ExcludedPath &excludedPath, const std::string &home,
    std::function<void()> onReveal, std::function<void()> onRemove, QWidget *parent)
    : EntryRow(Border::Dashed, std::move(onReveal), std::move(onRemove),
        QStringLiteral("Remove exclusion"), parent)
    , m_excludedPath(excludedPath)
{
    setObjectName(QStringLiteral("excludedRow"));
    build(QStringLiteral("minus.circle.fill"),
        { Palette::textSecondary(), Palette::textTertiary() },
        nameLabel(excludedPath.displayName, this), shownEntryPath(excludedPath.path, home));
}
