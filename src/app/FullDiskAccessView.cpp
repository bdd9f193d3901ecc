#include "app/FullDiskAccessView.h"

#include "app/ScreenParts.h"
#include "app/TextLabel.h"
#include "engines/UsageEvents.h"
#include "model/DiskAccessManager.h"
#include "ui/common/ActionButtons.h"
#include "ui/common/AnimatedMeshBackground.h"
#include "ui/common/Drawing.h"
#include "ui/common/GlassCard.h"
#include "ui/common/Icons.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/TransparentScrollArea.h"
#include "ui/common/Typography.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRadialGradient>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal DescriptionWidth = 460;
constexpr int FeatureCardWidth = 420;

QList<QColor> blueToCyan()
{
    return { Palette::accentBlue(), systemColor(SystemColor::Cyan) };
}

// The drive symbol on its tile over a soft blue glow, 160 points square. In a short window the
// glow gives up height first, down to the tile itself, so the actions stay on screen.
class HeaderIcon : public QWidget
{
public:
    explicit HeaderIcon(QWidget *parent)
        : QWidget(parent)
    {
        setFixedWidth(160);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }

    QSize sizeHint() const override { return QSize(160, 160); }
    QSize minimumSizeHint() const override { return QSize(160, 72); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        // 80 points across at full size: full strength out to 15, clear at the rim.
        const qreal radius = std::min<qreal>(80, height() / 2.0);
        QRadialGradient glow(centre, radius);
        glow.setColorAt(15.0 / 80.0, withOpacity(Palette::accentBlue(), 0.12));
        glow.setColorAt(1, withOpacity(Palette::accentBlue(), 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, radius, radius);
        paintGradientIcon(painter, QRectF(centre - QPointF(36, 36), QSizeF(72, 72)),
            QStringLiteral("externaldrive.fill.badge.checkmark"), blueToCyan());
    }
};

// A gap of `preferred` points that a short window may narrow down to `minimum`.
void addGap(QVBoxLayout *column, int preferred, int minimum)
{
    column->addSpacing(minimum);
    if (preferred > minimum)
        column->addSpacerItem(
            new QSpacerItem(0, preferred - minimum, QSizePolicy::Minimum, QSizePolicy::Preferred));
}

// A centred paragraph wrapped at 460 points with 3 points between lines; a "\n" in the text
// always breaks the line there.
class Description : public QWidget
{
public:
    Description(const QString &text, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("onboardingDescription"));
        const QFont font = textFont(TextStyle::Message);
        qreal width = 0;
        qreal height = 0;
        for (const QString &part : text.split(QLatin1Char('\n'))) {
            CentredParagraph paragraph;
            paragraph.setText(part, font, DescriptionWidth, LineSpacing);
            width = std::max(width, paragraph.size().width());
            height += (m_parts.isEmpty() ? 0 : LineSpacing) + paragraph.size().height();
            m_parts.append(paragraph);
        }
        setFixedSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        qreal top = 0;
        for (const CentredParagraph &part : m_parts) {
            part.paint(painter, width() / 2.0, top, Palette::textSecondary());
            top += part.size().height() + LineSpacing;
        }
    }

private:
    static constexpr qreal LineSpacing = 3;
    QList<CentredParagraph> m_parts;
};

// One line of the feature card: a gradient symbol, a title and a subtitle; all but the last carry
// a hairline along their bottom edge.
class FeatureRow : public QWidget
{
public:
    FeatureRow(const QString &symbol, const QString &title, const QString &subtitle,
        bool hasDivider, QWidget *parent)
        : QWidget(parent)
        , m_hasDivider(hasDivider)
    {
        setObjectName(QStringLiteral("featureRow"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 11, 16, 11);
        row->setSpacing(14);
        auto *mark = new GradientSymbol(symbol, 14, blueToCyan(), this);
        mark->setFixedWidth(24);
        row->addWidget(mark, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(makeTextLabel(title, 13, QFont::DemiBold, whiteAt(0.9), this));
        texts->addWidget(makeTextLabel(subtitle, 11, QFont::Normal, Palette::textTertiary(), this));
        row->addLayout(texts, 1);
    }

    bool hasDivider() const { return m_hasDivider; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_hasDivider)
            return;
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), Palette::hairline());
    }

private:
    bool m_hasDivider;
};

struct Feature
{
    const char *symbol;
    const char *title;
    const char *subtitle;
};

// The last row states what this program really promises; no sandbox confines it on Linux.
constexpr Feature Features[] = {
    { "magnifyingglass", "Scan developer caches",
        "Flutter, Gradle, Cargo, npm, pip, Go, Ruby, and more" },
    { "folder.fill", "Find node_modules & build artifacts",
        "Locate large folders across all your projects" },
    { "chart.pie.fill", "Analyze disk usage", "Understand what's consuming your storage" },
    { "lock.shield.fill", "Careful with your files",
        "Asks before every deletion and never follows links" },
};

} // namespace

FullDiskAccessView::FullDiskAccessView(DiskAccessManager &diskAccessManager,
    FolderAccessManager &folderAccessManager, UsageAnalytics &analytics,
    std::function<void()> onAccessGranted, std::function<void()> onSkip, QWidget *parent)
    : QWidget(parent)
    , m_diskAccessManager(diskAccessManager)
    , m_folderAccessManager(folderAccessManager)
    , m_analytics(analytics)
    , m_onAccessGranted(std::move(onAccessGranted))
    , m_onSkip(std::move(onSkip))
    , m_screen(new AnimatedMeshBackground(this))
    , m_grant(new PrimaryActionButton(QStringLiteral("Grant Disk Access"),
          QStringLiteral("externaldrive.fill"), blueToCyan(), PrimaryActionButton::Style::Normal,
          [this] { grantDiskAccess(); }))
    , m_skip(new SecondaryActionButton(QStringLiteral("Continue Without Access"),
          QStringLiteral("arrow.right"), [this] { continueWithoutAccess(); }))
{
    setObjectName(QStringLiteral("fullDiskAccessView"));
    m_grant->setObjectName(QStringLiteral("grantDiskAccessButton"));
    m_skip->setObjectName(QStringLiteral("continueWithoutAccessButton"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_screen);

    auto *content = new QWidget;
    QScrollArea *scroll = transparentScrollArea(content, m_screen);
    auto *screenLayout = new QVBoxLayout(m_screen);
    screenLayout->setContentsMargins(0, 0, 0, 0);
    screenLayout->addWidget(scroll);

    // The design's gaps, each with the least it may shrink to: the window's default height is
    // less than the design's, and at the window's smallest size everything down to the skip
    // button stands whole with nothing to scroll.
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(32, 0, 32, 0);
    column->setSpacing(0);
    addGap(column, 32, 8);
    column->addStretch(1);
    column->addWidget(new HeaderIcon(content), 0, Qt::AlignHCenter);
    addGap(column, 24, 8);

    auto *title
        = makeTextLabel(QStringLiteral("Welcome to Quillbay"), 26, QFont::Bold, Qt::white, content);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(
        new Description(QStringLiteral("To scan your disk for developer caches, build "
                                       "artifacts,\nand node_modules, Quillbay needs access to "
                                       "your system disk."),
            content),
        0, Qt::AlignHCenter);

    // The card's shadow room is part of its widget: the gaps are measured from its outline.
    const QMargins shadow = GlassCard::visualMargins();
    addGap(column, 24 + 4 - shadow.top(), 8 + 4 - shadow.top());
    auto *card = new GlassCard(0, 14, content);
    card->setObjectName(QStringLiteral("featureCard"));
    card->setFixedWidth(FeatureCardWidth + shadow.left() + shadow.right());
    const int featureCount = static_cast<int>(std::size(Features));
    for (int i = 0; i < featureCount; ++i) {
        const Feature &feature = Features[i];
        card->contentLayout()->addWidget(
            new FeatureRow(QString::fromUtf8(feature.symbol), QString::fromUtf8(feature.title),
                QString::fromUtf8(feature.subtitle), i + 1 < featureCount, card));
    }
    column->addWidget(card, 0, Qt::AlignHCenter);
    addGap(column, 24 + 4 - shadow.bottom(), 4);

    column->addWidget(new CapsuleSlot(m_grant, content), 0, Qt::AlignHCenter);
    addGap(column, 10, 6);
    QLabel *hint = makeTextLabel(
        QStringLiteral("You will be asked to select the system disk (/) in a system dialog."), 11,
        QFont::Normal, Palette::textTertiary(), content);
    hint->setObjectName(QStringLiteral("onboardingHint"));
    column->addWidget(hint, 0, Qt::AlignHCenter);
    addGap(column, 10, 6);
    column->addWidget(new CapsuleSlot(m_skip, content), 0, Qt::AlignHCenter);
    column->addStretch(1);
    addGap(column, 32, 8);

    setScreenOpacity(0);
}

void FullDiskAccessView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    UsageEvents::trackOnboardingStep(m_analytics, UsageEvents::OnboardingStep::Prompt);
    m_appeared = true;
    Motion::animate(this, QStringLiteral("appear"), Motion::easeOut(0.4), m_opacity, 1.0,
        [this](double value) { setScreenOpacity(value); });
}

void FullDiskAccessView::setScreenOpacity(qreal opacity)
{
    m_opacity = opacity;
    if (opacity >= 1.0) {
        if (m_fade) {
            m_screen->setGraphicsEffect(nullptr); // deletes the effect
            m_fade = nullptr;
        }
        return;
    }
    if (!m_fade) {
        m_fade = new QGraphicsOpacityEffect(m_screen);
        m_screen->setGraphicsEffect(m_fade);
    }
    m_fade->setOpacity(opacity);
}

void FullDiskAccessView::grantDiskAccess()
{
    // The dialog is modal: this returns once the user has answered.
    if (!m_diskAccessManager.requestAccess())
        return;
    UsageEvents::trackOnboardingStep(m_analytics, UsageEvents::OnboardingStep::AccessGranted);
    if (m_onAccessGranted)
        m_onAccessGranted();
}

void FullDiskAccessView::continueWithoutAccess()
{
    UsageEvents::trackOnboardingStep(m_analytics, UsageEvents::OnboardingStep::Skipped);
    if (m_onSkip)
        m_onSkip();
}
