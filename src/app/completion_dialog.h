// The completion dialog "DONEDLG" that ends a confirmed setup, with its
// launch buttons.
#pragma once
#include <windows.h>

INT_PTR CALLBACK CompletionDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Opens a file, folder or address in the shell with its default verb and
// an empty working folder.
void OpenInShell(const char* target);
