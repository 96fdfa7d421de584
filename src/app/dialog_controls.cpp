#include "app/dialog_controls.h"

#include "app/app_state.h"
#include "lang/ext_resource.h"

INT_PTR ShowDialog(const char* name, HWND owner, DLGPROC procedure)
{
    INT_PTR result = DialogBoxParamA(ResourceInstance, name, owner, procedure, 0);
    // A language module that cannot make the dialog (it lacks it, or names
    // a control class that does not exist) leaves the program's own.
    if (result == -1 && ResourceInstance != OwnInstance)
        result = DialogBoxParamA(OwnInstance, name, owner, procedure, 0);
    return result;
}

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
