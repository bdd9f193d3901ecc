#include "ui/common/ScreenSlot.h"

#include <QVBoxLayout>
#include <QWidget>

#include <utility>

ScreenSlot::ScreenSlot(QWidget *host, QList<const QObject *> sources)
    : m_host(host)
    , m_sources(std::move(sources))
{
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void ScreenSlot::replace(QWidget *next)
{
    retire(m_current);
    m_current = next;
    m_host->layout()->addWidget(next);
    next->show();
}

void ScreenSlot::deleteAll()
{
    for (const QPointer<QWidget> &screen : std::as_const(m_retired))
        delete screen.data();
    m_retired.clear();
    delete m_current;
    m_current = nullptr;
}

void ScreenSlot::retire(QWidget *screen)
{
    if (!screen)
        return;
    const QList<QObject *> inside = screen->findChildren<QObject *>();
    for (const QObject *source : std::as_const(m_sources)) {
        source->disconnect(screen);
        for (QObject *object : inside)
            source->disconnect(object);
    }
    screen->hide();
    m_host->layout()->removeWidget(screen);
    m_retired.removeIf([](const QPointer<QWidget> &gone) { return gone.isNull(); });
    m_retired.append(screen);
    screen->deleteLater();
}
