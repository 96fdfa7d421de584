// Messages to a dialog and its controls, through the one call every control
// message goes by.
#pragma once
#include <windows.h>

// As SendDlgItemMessageA: 0 without sending when the dialog has no such item.
LRESULT SendItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// A check box's state (BST_UNCHECKED, BST_CHECKED), as CheckDlgButton sets
// and IsDlgButtonChecked reads it.
void SetBoxState(HWND dialog, int id, UINT state);
UINT BoxState(HWND dialog, int id);

// The big icon, which the setup and the completion dialog set alike.
void SetDialogIcon(HWND dialog);
