#pragma once

#include <QFont>
#include <QPalette>

class QApplication;
class QMessageBox;

// The program's one look, set once at start before any window: the Fusion style with a dark
// palette built from the design's colours, so dialogs, menus, tooltips and scroll bars match the
// screens, and Inter as the application font. GUI thread.
namespace AppAppearance {
void apply(QApplication &app);
// The dark palette and the text font `apply` sets, for widgets shown outside the program (the
// screen gallery).
QPalette palette();
QFont font();
// Gives a message box a headline (its text) above a message (its informative text) with room
// for its lines, instead of the narrow column a message box picks by itself. The message is shown
// as plain text, with no links.
void styleMessageBox(QMessageBox &box);
} // namespace AppAppearance
