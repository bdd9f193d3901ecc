#pragma once
#include <QObject>
class AutomocProbe : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void poked();
};
