#pragma once

#include "viewmodel/ScanFlowState.h"

#include <QObject>
#include <QString>

// What a section's router reads of the section's flow and calls on it: the state, the cleaning
// now under way and the flow's operations. Each section declares its own kind of source, deriving
// from this one, with what its screens read besides; `ViewModel<Section>Source` implements it over
// the window's view model, and the gallery and tests implement it over a scripted state. The
// screens read the view model and drive it only through their section's source. Every member
// reads the flow at the moment it is called; the signals say which group of members may have
// changed. GUI thread only.
class FlowSource : public QObject
{
    Q_OBJECT
public:
    virtual ScanFlowState state() const = 0;
    virtual QString cleaningItemName() const = 0;
    virtual double cleaningProgress() const = 0;

    virtual void start() = 0;
    virtual void stop() = 0;
    // Raises the section's clean confirmation; the main window's alert does the rest.
    virtual void requestCleanConfirmation() = 0;
    virtual void dismissCompletion() = 0;

signals:
    void stateChanged();
    void scanProgressChanged(); // whatever the section's scanning screen shows of the scan
    void cleaningChanged(); // cleaning item or fraction

protected:
    using QObject::QObject;
};
