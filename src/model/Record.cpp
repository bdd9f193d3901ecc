#include "model/Record.h"

#include <QThread>

void destroyOnOwnerThread(QObject *object)
{
    if (!object)
        return;
    if (object->thread() == QThread::currentThread())
        delete object;
    else
        object->deleteLater();
}
