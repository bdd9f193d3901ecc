#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QMainWindow;

// Drives a real window as a person would: finds what is on screen by object name and clicks it.
// Each picture is the window as drawn, saved at both sizes the pictures are looked at in. GUI
// thread.
namespace WindowDriver {

// Runs what the event loop has queued (deferred calls, zero timers, deletions).
void settle();
// Handles events until `done` holds; false after `seconds`.
bool waitUntil(const std::function<bool()> &done, int seconds = 30);

// The visible widgets below `root` called `name`, in creation order.
QList<QWidget *> visibleNamed(QWidget *root, const QString &name);
// The one visible widget called `name` (null when there is none or more than one).
QWidget *visibleOne(QWidget *root, const QString &name);

// A left click in the middle of `widget` (or at `point` in its coordinates).
void click(QWidget *widget);
void clickAt(QWidget *widget, const QPoint &point);
// Clicks the visible widget called `name`; false when there is no such one.
bool clickNamed(QWidget *root, const QString &name);
// Clicks the button titled `title` in the window's open alert or confirmation; false when there is
// none.
bool answerAlert(QWidget *window, const QString &title);
// The text of the window's open alert (title and message), or empty.
QString alertText(QWidget *window);

// Opens the combo box with a click and clicks the entry reading `text` in its list.
bool chooseInComboBox(QComboBox *box, const QString &text);

// Saves the window as drawn at 880 x 600 and at 800 x 540 as "<folder>/<step>-880x600.png" and
// "...-800x540.png", then puts the size back. Does nothing without a folder.
void picture(QMainWindow *window, const QString &folder, const QString &step);

} // namespace WindowDriver
