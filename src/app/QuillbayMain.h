#pragma once

class QApplication;

// Runs the program in `app` until its last window closes; the process's exit code.
int runQuillbay(QApplication &app);
