#pragma once

#include "ui/common/ScreenSlot.h"
#include "viewmodel/ScanFlowState.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class FlowSource;

// A section's router: shows exactly one screen for the section's flow state (welcome, scanning,
// results, cleaning, completion) and replaces it at once when the state changes, each screen
// playing its own appear animation. Within one state it passes new values on (scan and cleaning
// progress) instead of rebuilding. It starts nothing by itself: every button calls the section's
// source, through the actions below. The cleaning and completion screens are the same for every
// section; a subclass builds the section's own welcome, scanning and results screens. GUI thread
// only.
class FlowRouter : public QWidget
{
    Q_OBJECT
public:
    QWidget *currentScreen() const { return m_screens.current(); }

protected:
    // `source` must outlive the router. `screenSources` are what the section's own screens
    // listen to besides the source (the view model they read): a retired screen is cut off from
    // them too. Neither is owned; both outlive the router.
    FlowRouter(FlowSource *source, const QList<const QObject *> &screenSources, QWidget *parent);

    // Shows the screen of the current state; subclasses call it once their screens can be built.
    void showCurrentState();
    // Builds the results screen anew if it is the one shown: for a section whose results screen
    // is made from a value that changed while the state did not.
    void showResultsAnew();
    // Deletes every screen now; subclasses call it before something their screens use goes.
    void deleteScreens();
    // The state the current screen shows; none before the first screen.
    const std::optional<ScanFlowState> &shownFlowState() const { return m_shownState; }

    // What the screens' buttons call: the source's operation of the same meaning.
    std::function<void()> startAction() const;
    std::function<void()> stopAction() const;
    std::function<void()> requestCleanAction() const;

    // The section's own screens, each built when its state is entered. The scanning screen shows
    // the progress so far; showScanProgress hands it the new values as the scan reports them.
    virtual QWidget *welcomeScreen() = 0;
    virtual QWidget *scanningScreen() = 0;
    virtual void showScanProgress(QWidget *scanningScreen) = 0;
    virtual QWidget *resultsScreen() = 0;

private:
    void onStateChanged();
    void onScanProgress();
    void onCleaningChanged();

    FlowSource *m_source; // not owned
    ScreenSlot m_screens;
    std::optional<ScanFlowState> m_shownState; // the state the current screen shows
};

// A router over a source of its section's own kind and a scanning screen of type `Scanning`.
// Made for the window, it owns the source it was given over the view model; made for the gallery
// or a test, it follows a source that outlives it. It is the one builder of the section's
// scanning screen: made with the Stop action, handed the scan's values at once and again at every
// report. A subclass deletes its screens in its destructor, before the source goes.
template <typename Source, typename Scanning> class SectionRouter : public FlowRouter
{
protected:
    SectionRouter(std::unique_ptr<Source> &&owned, const QList<const QObject *> &screenSources,
        QWidget *parent)
        : FlowRouter(owned.get(), screenSources, parent)
        , m_owned(std::move(owned))
        , m_source(m_owned.get())
    {
    }
    // `source` is not owned and outlives the router.
    SectionRouter(Source *source, const QList<const QObject *> &screenSources, QWidget *parent)
        : FlowRouter(source, screenSources, parent)
        , m_source(source)
    {
    }

    Source *source() const { return m_source; }

    // Makes the section's scanning screen, whose "Stop Scan" runs `stop`.
    virtual Scanning *newScanningScreen(std::function<void()> stop) = 0;
    // Hands the scanning screen the scan's values as the source has them now.
    virtual void showScanValues(Scanning &screen) = 0;

private:
    QWidget *scanningScreen() final
    {
        Scanning *screen = newScanningScreen(stopAction());
        showScanValues(*screen);
        return screen;
    }
    void showScanProgress(QWidget *screen) final
    {
        if (auto *scanning = qobject_cast<Scanning *>(screen))
            showScanValues(*scanning);
    }

    std::unique_ptr<Source> m_owned;
    Source *m_source; // m_owned, or not owned
};
