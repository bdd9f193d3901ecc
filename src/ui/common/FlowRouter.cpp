#include "ui/common/FlowRouter.h"

#include "ui/common/CleaningView.h"
#include "ui/common/CompletionView.h"
#include "ui/common/FlowSource.h"

FlowRouter::FlowRouter(
    FlowSource *source, const QList<const QObject *> &screenSources, QWidget *parent)
    : QWidget(parent)
    , m_source(source)
    , m_screens(this, QList<const QObject *> { source } + screenSources)
{
    connect(source, &FlowSource::stateChanged, this, &FlowRouter::onStateChanged);
    connect(source, &FlowSource::scanProgressChanged, this, &FlowRouter::onScanProgress);
    connect(source, &FlowSource::cleaningChanged, this, &FlowRouter::onCleaningChanged);
}

void FlowRouter::showCurrentState()
{
    onStateChanged();
}

std::function<void()> FlowRouter::startAction() const
{
    FlowSource *source = m_source;
    return [source] { source->start(); };
}

std::function<void()> FlowRouter::stopAction() const
{
    FlowSource *source = m_source;
    return [source] { source->stop(); };
}

std::function<void()> FlowRouter::requestCleanAction() const
{
    FlowSource *source = m_source;
    return [source] { source->requestCleanConfirmation(); };
}

void FlowRouter::onStateChanged()
{
    const ScanFlowState state = m_source->state();
    if (m_shownState == state)
        return;
    m_shownState = state;

    FlowSource *source = m_source;
    switch (state.kind()) {
    case ScanFlowState::Case::Idle:
        m_screens.replace(welcomeScreen());
        break;
    case ScanFlowState::Case::Scanning:
        m_screens.replace(scanningScreen());
        break;
    case ScanFlowState::Case::Results:
        m_screens.replace(resultsScreen());
        break;
    case ScanFlowState::Case::Cleaning:
        m_screens.replace(
            new CleaningView(source->cleaningItemName(), source->cleaningProgress(), this));
        break;
    case ScanFlowState::Case::Complete:
        m_screens.replace(new CompletionView(
            state.freed(), state.cleanSummary(), startAction(),
            [source] { source->dismissCompletion(); }, this));
        break;
    }
}

void FlowRouter::showResultsAnew()
{
    if (m_shownState && m_shownState->isResults())
        m_screens.replace(resultsScreen());
}

void FlowRouter::deleteScreens()
{
    m_screens.deleteAll();
}

void FlowRouter::onScanProgress()
{
    if (m_shownState && m_shownState->isScanning() && m_screens.current())
        showScanProgress(m_screens.current());
}

void FlowRouter::onCleaningChanged()
{
    if (auto *cleaning = qobject_cast<CleaningView *>(m_screens.current())) {
        cleaning->setItemName(m_source->cleaningItemName());
        cleaning->setProgress(m_source->cleaningProgress());
    }
}
