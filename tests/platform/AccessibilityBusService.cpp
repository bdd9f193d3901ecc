#include "AccessibilityBusService.h"

#include <QDBusConnection>

AccessibilityBusService::AccessibilityBusService(PrivateBus &bus, const QString &address)
    : m_connectionName(QStringLiteral("a11y-service"))
{
    if (!bus.isRunning())
        return;
    QDBusConnection connection = bus.connect(m_connectionName);
    m_object = new AccessibilityBusObject(address);
    new AccessibilityBusAdaptor(m_object);
    new AccessibilityStatusAdaptor(m_object);
    m_object->moveToThread(&m_thread);
    m_thread.start();
    m_serving = connection.isConnected()
        && connection.registerObject(QStringLiteral("/org/a11y/bus"), m_object)
        && connection.registerService(QStringLiteral("org.a11y.Bus"));
}

AccessibilityBusService::~AccessibilityBusService()
{
    m_thread.quit();
    m_thread.wait();
    delete m_object;
}
