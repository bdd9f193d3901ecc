#pragma once

#include "ui/common/FlowSource.h"
#include "viewmodel/ScannerViewModel.h"

// Where one section's flow lives in the view model: the members that read its state and its
// cleaning, the signals that say they changed, and its operations. A section that cleans
// nothing leaves the cleaning members, the confirmation and the dismissal empty.
struct ViewModelFlow
{
    using State = ScannerViewModelState;

    const ScanFlowState &(State::*state)() const;
    void (State::*stateChanged)();
    void (ScannerViewModel::*start)();
    void (ScannerViewModel::*stop)();
    const QString &(State::*cleaningItemName)() const = nullptr;
    void (State::*cleaningItemNameChanged)() = nullptr;
    double (State::*cleaningProgress)() const = nullptr;
    void (State::*cleaningProgressChanged)() = nullptr;
    void (State::*setShowCleanConfirmation)(bool) = nullptr;
    void (ScannerViewModel::*dismissCompletion)() = nullptr;
};

// The flow members of a section's source `Base` over the window's view model, read and called
// through the section's ViewModelFlow; each change signal of the flow is passed on as the
// source's signal for that group. The section's own source adds what its screens read besides.
// `viewModel` is not owned and outlives the source. GUI thread only.
template <typename Base> class ViewModelFlowSource : public Base
{
public:
    ScanFlowState state() const override { return (m_viewModel->*m_flow.state)(); }
    QString cleaningItemName() const override
    {
        return m_flow.cleaningItemName ? (m_viewModel->*m_flow.cleaningItemName)() : QString();
    }
    double cleaningProgress() const override
    {
        return m_flow.cleaningProgress ? (m_viewModel->*m_flow.cleaningProgress)() : 0;
    }
    void start() override { (m_viewModel->*m_flow.start)(); }
    void stop() override { (m_viewModel->*m_flow.stop)(); }
    void requestCleanConfirmation() override
    {
        if (m_flow.setShowCleanConfirmation)
            (m_viewModel->*m_flow.setShowCleanConfirmation)(true);
    }
    void dismissCompletion() override
    {
        if (m_flow.dismissCompletion)
            (m_viewModel->*m_flow.dismissCompletion)();
    }

protected:
    ViewModelFlowSource(ScannerViewModel *viewModel, const ViewModelFlow &flow, QObject *parent)
        : Base(parent)
        , m_viewModel(viewModel)
        , m_flow(flow)
    {
        QObject::connect(viewModel, flow.stateChanged, this, &FlowSource::stateChanged);
        if (flow.cleaningItemNameChanged)
            QObject::connect(
                viewModel, flow.cleaningItemNameChanged, this, &FlowSource::cleaningChanged);
        if (flow.cleaningProgressChanged)
            QObject::connect(
                viewModel, flow.cleaningProgressChanged, this, &FlowSource::cleaningChanged);
    }

    ScannerViewModel *viewModel() const { return m_viewModel; }

private:
    ScannerViewModel *m_viewModel; // not owned
    ViewModelFlow m_flow;
};
