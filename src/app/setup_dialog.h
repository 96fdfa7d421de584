// The setup dialog "SETUPDLG": the integration choices, stored, applied and
// registered on OK.
#pragma once
#include <windows.h>

#include "integration/options.h"

INT_PTR CALLBACK SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// An archive type's flag has the check box its row names (ArchiveTypes);
// the boxes from IDC_DESKTOP on are the flags from FlagDesktop on. The flags
// between carry nothing and are neither shown nor collected.
void CollectOptions(HWND window, IntegrationOptions& options);
void ShowOptions(HWND window, const IntegrationOptions& options);
void SelectAllArchiveTypes(HWND window);
void EnableDialogItem(HWND window, int id, bool on);
