#pragma once

#include <QObject>

#include <memory>
#include <utility>

// Result records are QObjects shared by reference between the view model, the screens and the
// cleaner. They belong to the GUI thread: whoever drops the last reference, the object is
// destroyed on the thread it lives on.
void destroyOnOwnerThread(QObject *object);

template <typename T, typename... Args> std::shared_ptr<T> makeRecord(Args &&...args)
{
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...), &destroyOnOwnerThread);
}
