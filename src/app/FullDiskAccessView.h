#pragma once

#include <QWidget>

#include <functional>

class DiskAccessManager;
class FolderAccessManager;
class PrimaryActionButton;
class QGraphicsOpacityEffect;
class SecondaryActionButton;
class UsageAnalytics;

// The onboarding screen the access gate shows while no root-disk grant is active and the user has
// not skipped it in this window: what the program does, "Grant Disk Access" (the disk dialog) and
// "Continue Without Access". It stores nothing itself; it reports each step as the usage event
// "onboarding_step": "prompt" each time it comes on screen, "access_granted" after a grant that
// succeeded, "skipped" before the skip runs. A cancelled or failed grant changes nothing and sends
// nothing. The content scrolls when the window is shorter than it. GUI thread; the gate builds it
// anew each time it shows it.
class FullDiskAccessView : public QWidget
{
    Q_OBJECT

public:
    // The managers and `analytics` are not owned and outlive the view. `onAccessGranted` runs
    // after a successful grant, `onSkip` when the user continues without access.
    FullDiskAccessView(DiskAccessManager &diskAccessManager,
        FolderAccessManager &folderAccessManager, UsageAnalytics &analytics,
        std::function<void()> onAccessGranted, std::function<void()> onSkip,
        QWidget *parent = nullptr);

    PrimaryActionButton *grantButton() const { return m_grant; }
    SecondaryActionButton *skipButton() const { return m_skip; }
    // Whether the fade-in has started; the screen's opacity follows it.
    bool appeared() const { return m_appeared; }
    qreal screenOpacity() const { return m_opacity; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void grantDiskAccess();
    void continueWithoutAccess();
    void setScreenOpacity(qreal opacity);

    DiskAccessManager &m_diskAccessManager;
    FolderAccessManager &m_folderAccessManager; // handed in by the gate; not read here
    UsageAnalytics &m_analytics;
    std::function<void()> m_onAccessGranted;
    std::function<void()> m_onSkip;
    bool m_appeared = false;
    qreal m_opacity = 0;
    QWidget *m_screen; // owned by this widget: everything that fades
    QGraphicsOpacityEffect *m_fade = nullptr; // owned by m_screen while the fade runs
    PrimaryActionButton *m_grant; // owned by the Qt parent
    SecondaryActionButton *m_skip; // owned by the Qt parent
};
