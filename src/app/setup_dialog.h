// The setup dialog "SETUPDLG": the integration choices, stored, applied and
// registered on OK.
#pragma once
#include <windows.h>

#include "integration/options.h"

INT_PTR CALLBACK SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Check boxes 5101..5112 are flags 0..11, 5113..5118 flags 20..25; flags
// 12 to 19 are neither shown nor collected.
void CollectOptions(HWND window, IntegrationOptions& options);
void ShowOptions(HWND window, const IntegrationOptions& options);
void SelectAllArchiveTypes(HWND window);
void EnableDialogItem(HWND window, int id, bool on);
