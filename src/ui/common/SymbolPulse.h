#pragma once

#include <QPointF>

#include <functional>

class QWidget;

// The breathing symbol of the scanning and cleaning screens: its opacity runs from 0.35 to 1 and
// back each second for as long as the screen is shown, repainting only the square around the
// symbol; with motion off it rests at full strength. GUI thread.
namespace SymbolPulse {

// `opacity` lives in `owner` and is written on every step; `centre` gives the symbol's centre in
// the owner's current layout.
void start(QWidget *owner, double *opacity, std::function<QPointF()> centre);
// The pulse has nothing to draw while the screen is away; showing it starts it again.
void stop(QWidget *owner);

} // namespace SymbolPulse
