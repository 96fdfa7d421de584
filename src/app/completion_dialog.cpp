#include "app/completion_dialog.h"

#include <shellapi.h>

#include "app/app_state.h"
#include "app/dialog_controls.h"
#include "lang/dialog_hook.h"
#include "res/resource_ids.h"
#include "support/com_session.h"
#include "support/text.h"
#include "support/product_names.h"

// A file of the installation folder (the current directory). A drive's
// root already ends in a backslash and gets no second one.
static bool InstalledFile(char* path, const char* name)
{
    return CurrentFolder(path) && AppendPathSeparatorBounded(path, PathCapacity) &&
           AppendText(path, PathCapacity, name);
}

// Started in the current folder and not waited for.
static void RunMainProgram()
{
    // The path in double quotes, in the writable buffer CreateProcessA wants.
    char command[PathCapacity + 2];
    command[0] = '"';
    if (!InstalledFile(command + 1, MainProgramFile) || !AppendText(command, sizeof command, "\""))
        return;
    STARTUPINFOA startup = STARTUPINFOA();
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (CreateProcessA(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

// The shell may hand the verb to an extension of its own, through COM.
void OpenInShell(const char* target)
{
    StartCom();
    ShellExecuteA(NULL, "open", target, NULL, "", SW_SHOWNORMAL);
}

static void OpenInstalledFile(const char* name)
{
    char path[PathCapacity];
    if (InstalledFile(path, name))
        OpenInShell(path);
}

static void InitCompletionDialog(HWND window)
{
    SetDialogIcon(window);
    SendItemMessage(window, IDC_BANNER, WM_SETFONT, (WPARAM)BannerFont, FALSE);
    char folder[PathCapacity];
    if (CurrentFolder(folder))
        SendItemMessage(window, IDC_FOLDER, WM_SETTEXT, 0, (LPARAM)folder);
}

INT_PTR CALLBACK CompletionDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CommonDialogHook(window, message, wParam, lParam, "DONEDLG", 0, 0);
    switch (message) {
    case WM_INITDIALOG:
        InitCompletionDialog(window);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            EndDialog(window, 1);
            break;
        case IDC_RUN:
            RunMainProgram();
            break;
        case IDC_READ_HELP:
            WinHelpA(window, HelpFile, HELP_FINDER, 0);
            break;
        case IDC_LICENSE:
        case IDC_PRICES:
            OpenInstalledFile(LOWORD(wParam) == IDC_LICENSE ? LicenceFile : PriceListFile);
            break;
        case IDC_HOMEPAGE:
            OpenInShell(HomepageUrl);
            break;
        }
        return TRUE;
    }
    return FALSE;
}
