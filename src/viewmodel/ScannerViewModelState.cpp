#include "viewmodel/ScannerViewModelState.h"

ScannerViewModelState::ScannerViewModelState(QObject *parent)
    : QObject(parent)
{
}
