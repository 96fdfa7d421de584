// Messages to a dialog and its controls, through the one call every control
// message goes by, and the one way a dialog is shown.
#pragma once
#include <windows.h>

// A modal dialog from the language module, or where that cannot make it
// from the program's own resources; -1 when neither can. It tells the user
// nothing itself: whether a failure is told depends on the run.
INT_PTR ShowDialog(const char* name, HWND owner, DLGPROC procedure);

// As SendDlgItemMessageA: 0 without sending when the dialog has no such item.
LRESULT SendItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// A check box's state (BST_UNCHECKED, BST_CHECKED), as CheckDlgButton sets
// and IsDlgButtonChecked reads it.
void SetBoxState(HWND dialog, int id, UINT state);
UINT BoxState(HWND dialog, int id);

// The big icon, which the setup and the completion dialog set alike.
void SetDialogIcon(HWND dialog);
