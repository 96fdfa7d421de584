// What every dialog procedure passes each message to first: translation,
// rescaling and mirroring of the dialog, and its help topic.
#pragma once
#include <windows.h>

enum { DialogIsPropertyPage = 1 };

void CommonDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const char* dialogName,
                      unsigned helpContext, unsigned flags);
