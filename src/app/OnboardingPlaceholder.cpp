#include "app/OnboardingPlaceholder.h"

#include "app/TextLabel.h"
#include "ui/common/ActionButtons.h"
#include "ui/common/AnimatedMeshBackground.h"
#include "ui/common/Icons.h"
#include "ui/common/Palette.h"

#include <QLabel>
#include <QVBoxLayout>

OnboardingPlaceholder::OnboardingPlaceholder(
    std::function<void()> onGrant, std::function<void()> onSkip, QWidget *parent)
    : QWidget(parent)
    , m_grant(new PrimaryActionButton(QStringLiteral("Grant Disk Access"),
          QStringLiteral("externaldrive.fill"),
          { Palette::accentBlue(), systemColor(SystemColor::Cyan) },
          PrimaryActionButton::Style::Normal, std::move(onGrant)))
    , m_skip(new SecondaryActionButton(QStringLiteral("Continue Without Access"),
          QStringLiteral("arrow.right"), std::move(onSkip)))
{
    setObjectName(QStringLiteral("onboardingPlaceholder"));
    m_grant->setObjectName(QStringLiteral("grantDiskAccessButton"));
    m_skip->setObjectName(QStringLiteral("continueWithoutAccessButton"));

    auto *background = new AnimatedMeshBackground(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);

    auto *column = new QVBoxLayout(background);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(24);
    column->addStretch(1);
    column->addWidget(new GradientIcon(QStringLiteral("externaldrive.fill.badge.checkmark"),
                          { Palette::accentBlue(), systemColor(SystemColor::Cyan) }, 72),
        0, Qt::AlignHCenter);

    auto *title = makeTextLabel(
        QStringLiteral("Welcome to Quillbay"), 26, QFont::Bold, Qt::white, background);
    auto *subtitle = makeTextLabel(
        QStringLiteral(
            "To scan your disk for developer caches, build artifacts,\nand node_modules, "
            "Quillbay needs access to your system disk."),
        14, QFont::Normal, Palette::textSecondary(), background);
    subtitle->setAlignment(Qt::AlignHCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(12);
    texts->addWidget(title, 0, Qt::AlignHCenter);
    texts->addWidget(subtitle, 0, Qt::AlignHCenter);
    column->addLayout(texts);

    auto *actions = new QVBoxLayout;
    actions->setSpacing(10);
    actions->addWidget(m_grant, 0, Qt::AlignHCenter);
    actions->addWidget(m_skip, 0, Qt::AlignHCenter);
    column->addLayout(actions);
    column->addStretch(1);
}
