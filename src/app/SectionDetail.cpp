#include "app/SectionDetail.h"

#include "app/FolderAccessView.h"
#include "app/SettingsView.h"
#include "app/Sidebar.h"
#include "app/TextLabel.h"
#include "platform/HomeDirectory.h"
#include "ui/analysis/DiskAnalyzerView.h"
#include "ui/analysis/DuplicatesFlowView.h"
#include "ui/caches/CachesFlowView.h"
#include "ui/common/Drawing.h"
#include "ui/common/Icons.h"
#include "ui/common/Palette.h"
#include "ui/tools/ToolFlowViews.h"
#include "viewmodel/ScannerViewModel.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// A system symbol in one colour, centred in a square of its layout extent.
class SymbolMark : public QWidget
{
public:
    SymbolMark(QString name, qreal pointSize, QColor color, QWidget *parent)
        : QWidget(parent)
        , m_name(std::move(name))
        , m_pointSize(pointSize)
        , m_color(std::move(color))
    {
        const int side = qCeil(symbolExtent(pointSize));
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path = symbolPath(m_name, m_pointSize);
        path.translate(QRectF(rect()).center());
        painter.fillPath(path, m_color);
    }

private:
    QString m_name;
    qreal m_pointSize;
    QColor m_color;
};

QVBoxLayout *centredColumn(QWidget *page, int spacing)
{
    auto *column = new QVBoxLayout(page);
    column->setSpacing(spacing);
    column->addStretch(1);
    return column;
}

} // namespace

QWidget *buildSectionDetail(std::optional<SidebarSection> section, ScannerViewModel &viewModel,
    DiskAccessManager &diskAccess, FileManagerReveal *reveal, const SectionServices &services,
    QWidget *parent)
{
    if (!section)
        return new DetailPlaceholder(parent);
    FolderAccessManager &folderAccess = *viewModel.folderAccessManager();
    switch (*section) {
    case SidebarSection::caches:
        return new CachesFlowView(&viewModel, parent);
    case SidebarSection::nodeModules:
        return new NodeModulesFlowView(&viewModel, reveal, parent);
    case SidebarSection::projectScanner:
        return new ProjectScannerFlowView(&viewModel, reveal, parent);
    case SidebarSection::largeFiles:
        return new LargeFilesFlowView(&viewModel, reveal, parent);
    case SidebarSection::duplicates:
        return new DuplicatesFlowView(&viewModel, reveal, parent);
    case SidebarSection::diskAnalyzer:
        return new DiskAnalyzerView(&viewModel, reveal, parent);
    case SidebarSection::folderAccess:
        if (reveal)
            return new FolderAccessView(folderAccess, *reveal, HomeDirectory::path(), parent);
        break;
    case SidebarSection::settings:
        if (services.settings)
            return new SettingsView(diskAccess, folderAccess, *services.settings, services.version,
                services.build, parent);
        break;
    default:
        break;
    }
    return new SectionPlaceholder(*section, parent);
}

DetailPlaceholder::DetailPlaceholder(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("detailPlaceholder"));
    QVBoxLayout *column = centredColumn(this, 16);
    column->addWidget(
        new SymbolMark(QStringLiteral("sidebar.left"), 40, Palette::textTertiary(), this), 0,
        Qt::AlignHCenter);
    column->addWidget(makeTextLabel(QStringLiteral("Select a section"), 16, QFont::Medium,
                          Palette::textSecondary(), this),
        0, Qt::AlignHCenter);
    column->addStretch(1);
}

SectionPlaceholder::SectionPlaceholder(SidebarSection section, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sectionPlaceholder-") + SidebarAppearance::key(section));
    QVBoxLayout *column = centredColumn(this, 16);
    column->addWidget(new GradientIcon(SidebarAppearance::symbol(section),
                          SidebarAppearance::gradient(section), 64, this),
        0, Qt::AlignHCenter);
    column->addWidget(
        makeTextLabel(SidebarSections::rawValue(section), 22, QFont::Bold, Qt::white, this), 0,
        Qt::AlignHCenter);
    column->addWidget(makeTextLabel(QStringLiteral("This section is not available."), 14,
                          QFont::Normal, Palette::textSecondary(), this),
        0, Qt::AlignHCenter);
    column->addStretch(1);
}
