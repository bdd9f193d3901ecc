#pragma once

#include "PrivateBus.h"

#include <QDBusAbstractAdaptor>
#include <QObject>
#include <QString>
#include <QThread>

// The object at /org/a11y/bus; its two interfaces are the adaptors below.
class AccessibilityBusObject : public QObject
{
    Q_OBJECT

public:
    explicit AccessibilityBusObject(QString address)
        : m_address(std::move(address))
    {
    }
    const QString &address() const { return m_address; }

private:
    QString m_address;
};

class AccessibilityBusAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")

public:
    explicit AccessibilityBusAdaptor(AccessibilityBusObject *object)
        : QDBusAbstractAdaptor(object)
        , m_object(object)
    {
    }

public slots:
    QString GetAddress() { return m_object->address(); }

private:
    AccessibilityBusObject *m_object;
};

// Says a screen reader is on.
class AccessibilityStatusAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled READ isEnabled)
    Q_PROPERTY(bool ScreenReaderEnabled READ isEnabled)

public:
    explicit AccessibilityStatusAdaptor(AccessibilityBusObject *object)
        : QDBusAbstractAdaptor(object)
    {
    }
    bool isEnabled() const { return true; }
};

// The desktop's accessibility launcher as a test stands it up on a private session bus: the
// service "org.a11y.Bus" whose GetAddress names `address` as the accessibility bus, and whose
// status says a screen reader is on, so a Qt program goes on to connect there. It answers on a
// thread of its own, so a test may wait without running the event loop.
class AccessibilityBusService
{
public:
    AccessibilityBusService(PrivateBus &bus, const QString &address);
    ~AccessibilityBusService();
    AccessibilityBusService(const AccessibilityBusService &) = delete;
    AccessibilityBusService &operator=(const AccessibilityBusService &) = delete;

    // False when the name could not be taken on the bus.
    bool isServing() const { return m_serving; }

private:
    QThread m_thread;
    AccessibilityBusObject *m_object = nullptr; // lives on m_thread
    QString m_connectionName;
    bool m_serving = false;
};
