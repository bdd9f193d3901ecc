#pragma once

class QApplication;

// The program's one look, set once at start before any window: the Fusion style with a dark
// palette built from the design's colours, so dialogs, menus, tooltips and scroll bars match the
// screens, and Inter as the application font. GUI thread.
namespace AppAppearance {
void apply(QApplication &app);
} // namespace AppAppearance
