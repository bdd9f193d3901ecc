#pragma once

#include <QFont>
#include <QPalette>

class QApplication;

// The program's one look, set once at start before any window: the Fusion style with a dark
// palette built from the design's colours, so dialogs, menus, tooltips and scroll bars match the
// screens, and Inter as the application font. GUI thread.
namespace AppAppearance {
void apply(QApplication &app);
// The dark palette and the text font `apply` sets, for widgets shown outside the program (the
// screen gallery).
QPalette palette();
QFont font();
} // namespace AppAppearance
