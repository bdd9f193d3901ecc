#pragma once

#include <QWidget>

#include <functional>

class PrimaryActionButton;
class SecondaryActionButton;

// Stands in for the onboarding screen until it is built: the welcome texts and the gate's two
// actions, nothing more (no usage events, no feature card). The gate builds it anew each time it
// shows it. GUI thread.
class OnboardingPlaceholder : public QWidget
{
    Q_OBJECT

public:
    // `onGrant` asks for the root-disk grant; `onSkip` continues without access.
    OnboardingPlaceholder(
        std::function<void()> onGrant, std::function<void()> onSkip, QWidget *parent = nullptr);

    PrimaryActionButton *grantButton() const { return m_grant; }
    SecondaryActionButton *skipButton() const { return m_skip; }

private:
    PrimaryActionButton *m_grant; // owned by the Qt parent
    SecondaryActionButton *m_skip; // owned by the Qt parent
};
