#pragma once
#include <windows.h>

// Setup dialog, completion dialog, then the program group opened in the
// shell; returns the exit code.
int RunSetupMode();
// A modal dialog from the language module, or where that cannot make it
// from the program's own resources; -1 when neither can. It tells the user
// nothing itself: whether a failure is told depends on the run.
INT_PTR ShowDialog(const char* name, HWND owner, DLGPROC procedure);
