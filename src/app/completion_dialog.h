// The completion dialog "DONEDLG" that ends a confirmed setup, with its
// launch buttons.
#pragma once
#include <windows.h>

INT_PTR CALLBACK CompletionDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Starts commandLine (a writable buffer, as CreateProcessA wants); a null
// workingFolder inherits the current one, waitMilliseconds 0 does not wait.
bool RunProgram(char* commandLine, const char* workingFolder, DWORD waitMilliseconds);
