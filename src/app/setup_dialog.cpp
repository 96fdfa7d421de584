/*
 * Runs the setup dialog around one static record. Opening the dialog reads the choices into the
 * record and ticks the boxes from it; OK reads the boxes back into it and applies it. Until then
 * clicks change only the controls, so Cancel drops them, except for the context-menu items, which
 * their own dialog stores.
 */
#include "app/setup_dialog.h"

#include <richedit.h>

#include "app/app_state.h"
#include "app/context_items_dialog.h"
#include "app/dialog_controls.h"
#include "lang/dialog_hook.h"
#include "res/resource_ids.h"
#include "support/product_names.h"
#include "support/test_hooks.h"

enum { ShortcutBoxCount = FlagCount - FlagDesktop };

// The record the open dialog shows; the dialog is modal, so one suffices.
static IntegrationOptions DialogOptions;

void CollectOptions(HWND window, IntegrationOptions& options)
{
    // The index is both flag number and table row, so ArchiveTypes must keep the flags' order. A
    // box the dialog lacks reads as 0 and clears its flag.
    for (int flag = 0; flag < ArchiveTypeCount; ++flag)
        options.flag[flag] = BoxState(window, ArchiveTypes[flag].box) ? 1 : 0;
    for (int i = 0; i < ShortcutBoxCount; ++i)
        options.flag[FlagDesktop + i] = BoxState(window, IDC_DESKTOP + i) ? 1 : 0;
}

// The menu's look is a choice only with the shell extension.
static void ShowShellExtensionChoice(HWND window, bool on)
{
    // Greyed boxes keep their ticks, and CollectOptions still reads them.
    EnableDialogItem(window, IDC_CASCADED, on);
    EnableDialogItem(window, IDC_MENUICONS, on);
}

void ShowOptions(HWND window, const IntegrationOptions& options)
{
    for (int flag = 0; flag < ArchiveTypeCount; ++flag)
        SetBoxState(window, ArchiveTypes[flag].box, options.flag[flag]);
    for (int i = 0; i < ShortcutBoxCount; ++i)
        SetBoxState(window, IDC_DESKTOP + i, options.flag[FlagDesktop + i]);
    // Setting a box by message sends no click notification, so the IDC_SHELLEXT case does not run
    // and the greying is done here.
    ShowShellExtensionChoice(window, options.flag[FlagShellExt] != 0);
}

void SelectAllArchiveTypes(HWND window)
{
    for (const ArchiveType& type : ArchiveTypes)
        SetBoxState(window, type.box, BST_CHECKED);
}

void EnableDialogItem(HWND window, int id, bool on) { EnableWindow(GetDlgItem(window, id), on); }

static void Confirm(HWND window)
{
    // The choices are applied while the dialog is still open; the result 1 then leads the caller
    // to the completion dialog, which Cancel's 0 does not.
    CollectOptions(window, DialogOptions);
    ApplySetupChoices(DialogOptions, ProgramGroupPath);
    EndDialog(window, 1);
}

static void InitSetupDialog(HWND window)
{
    TEST_STAMP("setup dialog translated and laid out");
    ReadChoicesToConfirm(DialogOptions);
    TEST_STAMP("options read");
    ShowOptions(window, DialogOptions);
    SetForegroundWindow(window);
    SetDialogIcon(window);
    // With wParam 0 the rich-edit control takes the colour in lParam, here the dialog's face;
    // nonzero would select the system's window background.
    SendItemMessage(window, IDC_EXPLANATION, EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_BTNFACE));
}

INT_PTR CALLBACK SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The dialog gets its font before its controls are made, and
    // WM_INITDIALOG once they all exist.
    if (message == WM_SETFONT)
        TEST_STAMP("setup dialog window and its font");
    if (message == WM_INITDIALOG)
        TEST_STAMP("setup dialog controls");
    // Called ahead of the switch, so the hook sees WM_INITDIALOG before the boxes are filled.
    CommonDialogHook(window, message, wParam, lParam, "SETUPDLG", SetupHelpTopic, 0);
    switch (message) {
    case WM_INITDIALOG:
        InitSetupDialog(window);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            Confirm(window);
            break;
        case IDCANCEL:
            EndDialog(window, 0);
            break;
        case IDC_SHELLEXT:
            // Greys or enables the menu's look without touching its ticks.
            ShowShellExtensionChoice(window, BoxState(window, IDC_SHELLEXT) != 0);
            break;
        case IDC_SELECT_ALL:
            SelectAllArchiveTypes(window);
            break;
        case IDC_CONTEXT_ITEMS:
            OpenContextItemsDialog(window);
            break;
        }
        return TRUE;
    }
    return FALSE;
}
