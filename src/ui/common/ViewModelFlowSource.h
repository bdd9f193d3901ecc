#pragma once

#include "ui/common/FlowSource.h"
#include "viewmodel/ScannerViewModel.h"

// Where one section's flow lives in the view model: the members that read its state and its
// cleaning, the signals that say they changed, the confirmation's setter and the operations. A
// section that cleans nothing leaves the cleaning members, the confirmation and the dismissal
// empty; a source that reads only the observed state (ObservedFlowSource) names no operation.
struct ViewModelFlow
{
    using State = ScannerViewModelState;

    const ScanFlowState &(State::*state)() const;
    void (State::*stateChanged)();
    void (ScannerViewModel::*start)() = nullptr;
    void (ScannerViewModel::*stop)() = nullptr;
    const QString &(State::*cleaningItemName)() const = nullptr;
    void (State::*cleaningItemNameChanged)() = nullptr;
    double (State::*cleaningProgress)() const = nullptr;
    void (State::*cleaningProgressChanged)() = nullptr;
    void (State::*setShowCleanConfirmation)(bool) = nullptr;
    void (ScannerViewModel::*dismissCompletion)() = nullptr;
};

// The flow members of a section's source `Base` that read the view model's observed state,
// through the section's ViewModelFlow: the state, the cleaning and the confirmation; each change
// signal of the flow is passed on as the source's signal for that group. The operations are left
// to the subclass. `state` is not owned and outlives the source. GUI thread only.
template <typename Base> class ObservedFlowSource : public Base
{
public:
    ScanFlowState state() const override { return (m_state->*m_flow.state)(); }
    QString cleaningItemName() const override
    {
        return m_flow.cleaningItemName ? (m_state->*m_flow.cleaningItemName)() : QString();
    }
    double cleaningProgress() const override
    {
        return m_flow.cleaningProgress ? (m_state->*m_flow.cleaningProgress)() : 0;
    }
    void requestCleanConfirmation() override
    {
        if (m_flow.setShowCleanConfirmation)
            (m_state->*m_flow.setShowCleanConfirmation)(true);
    }

protected:
    ObservedFlowSource(ScannerViewModelState *state, const ViewModelFlow &flow, QObject *parent)
        : Base(parent)
        , m_state(state)
        , m_flow(flow)
    {
        QObject::connect(state, flow.stateChanged, this, &FlowSource::stateChanged);
        if (flow.cleaningItemNameChanged)
            QObject::connect(
                state, flow.cleaningItemNameChanged, this, &FlowSource::cleaningChanged);
        if (flow.cleaningProgressChanged)
            QObject::connect(
                state, flow.cleaningProgressChanged, this, &FlowSource::cleaningChanged);
    }

    ScannerViewModelState *observed() const { return m_state; }
    const ViewModelFlow &flow() const { return m_flow; }

private:
    ScannerViewModelState *m_state; // not owned
    ViewModelFlow m_flow;
};

// The whole flow of a section's source `Base` over the window's view model: the observed members
// above and the operations, called through the section's ViewModelFlow. The section's own source
// adds what its screens read besides. `viewModel` is not owned and outlives the source.
template <typename Base> class ViewModelFlowSource : public ObservedFlowSource<Base>
{
public:
    void start() override { (m_viewModel->*this->flow().start)(); }
    void stop() override { (m_viewModel->*this->flow().stop)(); }
    void dismissCompletion() override
    {
        if (this->flow().dismissCompletion)
            (m_viewModel->*this->flow().dismissCompletion)();
    }

protected:
    ViewModelFlowSource(ScannerViewModel *viewModel, const ViewModelFlow &flow, QObject *parent)
        : ObservedFlowSource<Base>(viewModel, flow, parent)
        , m_viewModel(viewModel)
    {
    }

    ScannerViewModel *viewModel() const { return m_viewModel; }

private:
    ScannerViewModel *m_viewModel; // not owned
};
