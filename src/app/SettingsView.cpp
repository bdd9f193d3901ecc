#include "app/SettingsView.h"

#include "app/ScreenParts.h"
#include "app/TextLabel.h"
#include "model/DiskAccessManager.h"
#include "platform/PathText.h"
#include "ui/common/ActionButtons.h"
#include "ui/common/Palette.h"
#include "ui/common/TransparentScrollArea.h"
#include "ui/common/Typography.h"
#include "viewmodel/AppStorageBacked.h"
#include "viewmodel/ScannerViewModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The stored value as the view model's reader sees it, without a store behind it.
class StoredValue : public SettingsReader
{
public:
    explicit StoredValue(std::optional<SettingsValue> value)
        : m_value(std::move(value))
    {
    }
    std::optional<SettingsValue> value(const QString &) const override { return m_value; }

private:
    std::optional<SettingsValue> m_value;
};

// A 1-point line across the card between two rows.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::hairline());
    }
};

// One row of a card: padded 16 by 12, its items side by side and vertically centred.
QHBoxLayout *cardRow(QWidget *row, int spacing = 8)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(spacing);
    return layout;
}

// A title over a secondary sentence that wraps onto as many lines as it needs.
QVBoxLayout *titleBlock(const QString &title, QFont::Weight weight, const QString &detail,
    QWidget *parent, QLabel **detailLabel = nullptr)
{
    auto *block = new QVBoxLayout;
    block->setSpacing(2);
    block->addWidget(makeTextLabel(title, 13, weight, Qt::white, parent));
    QLabel *line = makeTextLabel(detail, 11, QFont::Normal, Palette::textTertiary(), parent);
    line->setWordWrap(true);
    block->addWidget(line);
    if (detailLabel)
        *detailLabel = line;
    return block;
}

// A card section: its header, then the card holding `rows` (a layout the caller fills).
QWidget *cardSection(const QString &symbol, const QList<QColor> &colors, const QString &title,
    const QString &objectName, QWidget *parent, RoundedCard **card)
{
    auto *section = new QWidget(parent);
    section->setObjectName(objectName);
    auto *stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->addLayout(sectionHeader(symbol, colors, title, QString(), section));
    *card = new RoundedCard(RoundedCard::Border::Solid, section);
    auto *rows = new QVBoxLayout(*card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    stack->addWidget(*card);
    return section;
}

// An About row: the title on the left, `value` on the right.
QWidget *aboutRow(const QString &title, QWidget *value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    QHBoxLayout *layout = cardRow(row);
    layout->addWidget(makeTextLabel(title, 13, QFont::Medium, Qt::white, row));
    layout->addStretch(1);
    value->setParent(row);
    layout->addWidget(value, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

namespace SettingsTexts {

const std::array<MinimumSizeOption, 6> &minimumSizeOptions()
{
    static const std::array<MinimumSizeOption, 6> options { {
        { "10 MB", 10 },
        { "50 MB", 50 },
        { "100 MB", 100 },
        { "250 MB", 250 },
        { "500 MB", 500 },
        { "1 GB", 1024 },
    } };
    return options;
}

std::int64_t effectiveMinimumSize(const std::optional<SettingsValue> &stored)
{
    // The same reading as the scan's: a value the scan would refuse must not look chosen here.
    const StoredValue reader(stored);
    const AppStorageBacked<std::int64_t> setting(SettingsView::LargeFilesMinSizeKey,
        ScannerViewModel::DefaultLargeFilesMinSizeMB, &reader, [](const std::int64_t &value) {
            return value >= 1 && value <= ScannerViewModel::MaxLargeFilesMinSizeMB;
        });
    return setting.wrappedValue();
}

std::optional<int> markedMinimumSizeOption(const std::optional<SettingsValue> &stored)
{
    const std::int64_t size = effectiveMinimumSize(stored);
    const auto &options = minimumSizeOptions();
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].value == size)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

QString minimumSizeLabel(std::int64_t mebibytes)
{
    if (mebibytes >= 1024 && mebibytes % 1024 == 0)
        return QString::number(mebibytes / 1024) + QStringLiteral(" GB");
    return QString::number(mebibytes) + QStringLiteral(" MB");
}

QString versionString(const QString &version, const QString &build)
{
    return (version.isEmpty() ? QStringLiteral("1.0") : version) + QStringLiteral(" (")
        + (build.isEmpty() ? QStringLiteral("1") : build) + QStringLiteral(")");
}

} // namespace SettingsTexts

const QString SettingsView::LargeFilesMinSizeKey = QStringLiteral("largeFilesMinSizeMB");

SettingsView::SettingsView(DiskAccessManager &diskAccessManager,
    FolderAccessManager &folderAccessManager, SettingsStore &settings, const QString &version,
    const QString &build, QWidget *parent)
    : QWidget(parent)
    , m_diskAccess(diskAccessManager)
    , m_folderAccess(folderAccessManager)
    , m_settings(settings)
    , m_version(version)
    , m_build(build)
{
    setObjectName(QStringLiteral("settingsView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    QScrollArea *scroll = transparentScrollArea(content, this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    column->addWidget(scanSettingsSection());
    column->addWidget(diskAccessSection());
    column->addWidget(aboutSection());
    column->addStretch(1);
    outer->addWidget(scroll);

    connect(
        &m_diskAccess, &DiskAccessManager::hasAccessChanged, this, &SettingsView::showDiskAccess);
    connect(
        &m_diskAccess, &DiskAccessManager::accessedURLChanged, this, &SettingsView::showDiskAccess);
    connect(&m_settings, &SettingsStore::valueChanged, this, [this](const QString &key) {
        if (key == LargeFilesMinSizeKey)
            showStoredMinimumSize();
    });
    showDiskAccess();
    showStoredMinimumSize();
}

SettingsView::~SettingsView()
{
    if (m_confirmation) {
        m_confirmation->disconnect();
        delete m_confirmation.data();
    }
}

QWidget *SettingsView::scanSettingsSection()
{
    RoundedCard *card = nullptr;
    QWidget *section = cardSection(QStringLiteral("slider.horizontal.3"),
        { Palette::accentBlue(), systemColor(SystemColor::Cyan) }, QStringLiteral("Scan Settings"),
        QStringLiteral("scanSettingsSection"), this, &card);
    auto *row = new QWidget(card);
    QHBoxLayout *layout = cardRow(row, 12);
    layout->addWidget(new GradientSymbol(QStringLiteral("doc.fill"), 16,
                          { systemColor(SystemColor::Red), systemColor(SystemColor::Orange) }, row),
        0, Qt::AlignVCenter);
    layout->addLayout(titleBlock(QStringLiteral("Large Files Minimum Size"), QFont::DemiBold,
                          QStringLiteral("Files at or above this size appear in the Large Files "
                                         "scanner."),
                          row),
        1);
    m_picker = new QComboBox(row);
    m_picker->setObjectName(QStringLiteral("largeFilesMinimumSizePicker"));
    m_picker->setFixedWidth(100);
    for (const MinimumSizeOption &option : SettingsTexts::minimumSizeOptions())
        m_picker->addItem(QString::fromLatin1(option.label), QVariant::fromValue(option.value));
    // Only the user's own choice is written: showing the stored value writes nothing.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        m_settings.setInteger(LargeFilesMinSizeKey, m_picker->itemData(index).toLongLong());
    });
    layout->addWidget(m_picker, 0, Qt::AlignVCenter);
    card->layout()->addWidget(row);
    return section;
}

QWidget *SettingsView::diskAccessSection()
{
    RoundedCard *card = nullptr;
    QWidget *section = cardSection(QStringLiteral("externaldrive.fill"),
        { Palette::accentBlue(), systemColor(SystemColor::Cyan) }, QStringLiteral("Disk Access"),
        QStringLiteral("diskAccessSection"), this, &card);
    m_diskRows = qobject_cast<QVBoxLayout *>(card->layout());
    return section;
}

QWidget *SettingsView::aboutSection()
{
    RoundedCard *card = nullptr;
    QWidget *section = cardSection(QStringLiteral("info.circle.fill"),
        { Palette::textSecondary(), Palette::textTertiary() }, QStringLiteral("About"),
        QStringLiteral("aboutSection"), this, &card);
    QLabel *version = new QLabel(SettingsTexts::versionString(m_version, m_build));
    version->setObjectName(QStringLiteral("versionValue"));
    version->setTextFormat(Qt::PlainText);
    version->setFont(monospacedFont(13));
    QPalette palette = version->palette();
    palette.setColor(QPalette::WindowText, Palette::textSecondary());
    version->setPalette(palette);
    auto *rows = card->layout();
    rows->addWidget(aboutRow(QStringLiteral("Version"), version, card));
    rows->addWidget(new Divider(card));
    // What the program really guarantees, in place of sandbox claims that do not hold here.
    rows->addWidget(aboutRow(QStringLiteral("Deletion"),
        new StatusBadge(QStringLiteral("Asks first"), Palette::accentGreen()), card));
    rows->addWidget(new Divider(card));
    rows->addWidget(aboutRow(QStringLiteral("Symbolic Links"),
        new StatusBadge(QStringLiteral("Never followed"), Palette::accentGreen()), card));
    return section;
}

void SettingsView::showDiskAccess()
{
    clearLayout(m_diskRows);
    QWidget *card = m_diskRows->parentWidget();
    const bool hasAccess = m_diskAccess.hasAccess();
    const std::optional<std::string> &url = m_diskAccess.accessedURL();

    auto *status = new QWidget(card);
    status->setObjectName(QStringLiteral("diskAccessStatusRow"));
    QHBoxLayout *layout = cardRow(status, 12);
    auto *mark = hasAccess ? new GradientSymbol(QStringLiteral("checkmark.circle.fill"), 16,
                     { Palette::accentGreen() }, status)
                           : new GradientSymbol(QStringLiteral("xmark.circle.fill"), 16,
                               { Palette::accentRed() }, status);
    mark->setObjectName(QStringLiteral("diskAccessMark"));
    layout->addWidget(mark, 0, Qt::AlignVCenter);
    QLabel *detail = nullptr;
    const QString path = hasAccess && url ? pathText(*url) : QStringLiteral("No active grant");
    layout->addLayout(
        titleBlock(QStringLiteral("Root Disk Grant"), QFont::DemiBold, path, status, &detail), 1);
    detail->setObjectName(QStringLiteral("diskAccessDetail"));
    if (hasAccess) {
        auto *badge = new StatusBadge(QStringLiteral("Active"), Palette::accentGreen(), status);
        badge->setObjectName(QStringLiteral("diskAccessActiveBadge"));
        layout->addWidget(badge, 0, Qt::AlignVCenter);
    } else {
        auto *grant = new PrimaryActionButton(QStringLiteral("Grant Access"),
            QStringLiteral("externaldrive.fill"),
            { Palette::accentBlue(), systemColor(SystemColor::Cyan) },
            PrimaryActionButton::Style::Normal, [this] { m_diskAccess.requestAccess(); });
        grant->setObjectName(QStringLiteral("grantAccessButton"));
        layout->addWidget(new CapsuleSlot(grant, status), 0, Qt::AlignVCenter);
    }
    m_diskRows->addWidget(status);
    if (!hasAccess)
        return;

    m_diskRows->addWidget(new Divider(card));
    auto *revoke = new QWidget(card);
    revoke->setObjectName(QStringLiteral("revokeDiskAccessRow"));
    QHBoxLayout *revokeLayout = cardRow(revoke);
    revokeLayout->addLayout(titleBlock(QStringLiteral("Revoke Disk Access"), QFont::Medium,
                                QStringLiteral("Remove the saved disk grant and return to the "
                                               "onboarding screen on next launch."),
                                revoke),
        1);
    auto *button = new SecondaryActionButton(QStringLiteral("Revoke"), QStringLiteral("trash"),
        [this] { setShowResetConfirmation(true); });
    button->setObjectName(QStringLiteral("revokeButton"));
    revokeLayout->addWidget(new CapsuleSlot(button, revoke), 0, Qt::AlignVCenter);
    m_diskRows->addWidget(revoke);
}

void SettingsView::showStoredMinimumSize()
{
    const std::optional<SettingsValue> stored = m_settings.value(LargeFilesMinSizeKey);
    const auto &options = SettingsTexts::minimumSizeOptions();
    // A valid size no option offers (written by hand, or by another version) is still the one the
    // scan uses: it gets a row of its own, in size order, for as long as it is stored.
    while (m_picker->count() > static_cast<int>(options.size()))
        m_picker->removeItem(m_extraSizeRow);
    const std::optional<int> marked = SettingsTexts::markedMinimumSizeOption(stored);
    if (marked) {
        m_picker->setCurrentIndex(*marked);
        return;
    }
    const std::int64_t size = SettingsTexts::effectiveMinimumSize(stored);
    m_extraSizeRow = static_cast<int>(std::count_if(options.begin(), options.end(),
        [size](const MinimumSizeOption &option) { return option.value < size; }));
    m_picker->insertItem(
        m_extraSizeRow, SettingsTexts::minimumSizeLabel(size), QVariant::fromValue(size));
    m_picker->setCurrentIndex(m_extraSizeRow);
}

void SettingsView::setShowResetConfirmation(bool show)
{
    if (m_showResetConfirmation == show)
        return;
    m_showResetConfirmation = show;
    if (!show || m_confirmation)
        return;
    m_confirmation = openConfirmation(this, QStringLiteral("Revoke Disk Access?"),
        QStringLiteral(
            "The saved disk grant will be deleted. You will need to grant access again on "
            "next launch."),
        QStringLiteral("Revoke"), [this](bool confirmed) {
            // The flag goes first: the revoke may take this screen away (the gate shows
            // onboarding again).
            m_confirmation.clear();
            setShowResetConfirmation(false);
            if (confirmed)
                m_diskAccess.revokeAccess();
        });
}
