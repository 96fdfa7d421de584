#include "app/context_items_dialog.h"

#include "app/dialog_controls.h"
#include "lang/dialog_hook.h"
#include "registry/registry.h"
#include "res/resource_ids.h"
#include "support/product_names.h"

static const char MenuItemsKey[] = "Setup\\MenuItems";

// In check-box order (IDC_MENU_ITEM). Byte-aligned: a long array would be
// padded to 32 bytes.
alignas(1) static const char MenuItemNames[][9] = {"ExtrTo", "ExtrHere", "Extr",     "ExtrSep",  "OpenSFX",
                                                   "AddTo",  "AddArc",   "EmailArc", "EmailOpt"};
enum { MenuItemCount = sizeof MenuItemNames / sizeof MenuItemNames[0] };

INT_PTR OpenContextItemsDialog(HWND owner)
{
    return ShowDialog("CONTEXTITEMS", owner, ContextItemsDialogProc);
}

static void ShowMenuItems(HWND window)
{
    // Any number other than 0 shows the item ticked: a value written by
    // another program as 2 or -1 still means "shown", and handing it to
    // the two-state box unchanged would leave its look to the control.
    for (int i = 0; i < MenuItemCount; ++i) {
        DWORD shown = ReadSettingsDword(MenuItemsKey, MenuItemNames[i], 1);
        SetBoxState(window, IDC_MENU_ITEM(i), shown ? BST_CHECKED : BST_UNCHECKED);
    }
}

static void StoreMenuItems(HWND window)
{
    for (int i = 0; i < MenuItemCount; ++i)
        WriteSettingsDword(MenuItemsKey, MenuItemNames[i],
                           BoxState(window, IDC_MENU_ITEM(i)) == BST_CHECKED ? 1 : 0);
}

INT_PTR CALLBACK ContextItemsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CommonDialogHook(window, message, wParam, lParam, "CONTEXTITEMS", ContextItemsHelpTopic, 0);
    switch (message) {
    case WM_HELP:
        // Handled: the setup dialog behind must not open its own topic.
        return TRUE;
    case WM_INITDIALOG:
        ShowMenuItems(window);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            StoreMenuItems(window);
            EndDialog(window, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(window, 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
