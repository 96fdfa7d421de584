/*
 * Routes control messages through one lookup by id, which the check-box helpers build on.
 */
#include "app/dialog_controls.h"

#include "app/app_state.h"

LRESULT SendItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(dialog, id);
    // Because a missing control answers 0, BoxState reports an absent box as BST_UNCHECKED.
    return item ? SendMessageA(item, message, wParam, lParam) : 0;
}

void SetBoxState(HWND dialog, int id, UINT state) { SendItemMessage(dialog, id, BM_SETCHECK, state, 0); }

UINT BoxState(HWND dialog, int id) { return (UINT)SendItemMessage(dialog, id, BM_GETCHECK, 0, 0); }

// One copy for both dialogs.
__attribute__((noinline)) void SetDialogIcon(HWND dialog)
{
    SendMessageA(dialog, WM_SETICON, ICON_BIG, (LPARAM)DialogIcon);
}
