// The context-menu items dialog "CONTEXTITEMS": nine numbers below
// "Setup\MenuItems", stored at once on its own OK.
#pragma once
#include <windows.h>

// 1 after OK, 0 after Cancel.
INT_PTR OpenContextItemsDialog(HWND owner);
INT_PTR CALLBACK ContextItemsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
