#pragma once
#include <windows.h>

#include "integration/options.h"

// Setup mode; returns the exit code. Interactive: the setup dialog, the
// completion dialog, then the program group opened in the shell. Silent:
// the same choices applied without a window, then the program group opened.
int RunSetupMode();

// What confirming the setup dialog does, for the record it collected or the
// one a silent setup takes: store it, apply it (which fills
// ProgramGroupPath when a group is made) and register the uninstall entry.
void ApplySetupChoices(const IntegrationOptions& options);

// A modal dialog from the language module, or where that cannot make it
// from the program's own resources; -1 when neither can. It tells the user
// nothing itself: whether a failure is told depends on the run.
INT_PTR ShowDialog(const char* name, HWND owner, DLGPROC procedure);
