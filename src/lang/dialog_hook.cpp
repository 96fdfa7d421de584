/*
 * Gives dialogs their shared behaviour by message: mirroring when the font is set, translation and
 * rescaling at initialization, and the help topic on F1, the Help button or a property sheet's
 * Help notification.
 */
#include "lang/dialog_hook.h"

#include <prsht.h>

#include "lang/dialog_localization.h"
#include "lang/language_resources.h"
#include "support/test_hooks.h"
#include "support/product_names.h"

static void OpenHelp(HWND window, unsigned helpContext)
{
    TEST_RECORD_NUMBER("WinHelp", helpContext);
    WinHelpA(window, HelpFile, HELP_CONTEXT, helpContext);
}

void CommonDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const char* dialogName,
                      unsigned helpContext, unsigned flags)
{
    bool page = (flags & DialogIsPropertyPage) != 0;
    switch (message) {
    // WM_SETFONT reaches a dialog before its controls are created, so controls created afterwards
    // inherit the right-to-left layout set here.
    case WM_SETFONT:
        if (page && TheLanguageResources().RightToLeft) {
            HWND sheet = GetParent(window);
            HWND tabs = sheet ? (HWND)SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0) : NULL;
            ApplyRtlStyle(sheet);
            if (sheet && tabs) {
                ApplyRtlStyle(tabs);
                // The tab control already exists and may have been drawn, so it needs repainting
                // in the new direction.
                InvalidateRect(tabs, NULL, TRUE);
            }
        }
        ApplyRtlStyle(window);
        break;
    case WM_INITDIALOG:
        LocalizeDialog(window, dialogName, page);
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) != IDHELP)
            break;
        [[fallthrough]];
    case WM_HELP:
        if (helpContext != 0)
            OpenHelp(window, helpContext);
        break;
    case WM_NOTIFY:
        if (page && lParam && ((const NMHDR*)lParam)->code == (UINT)PSN_HELP)
            OpenHelp(window, helpContext);
        break;
    }
}
