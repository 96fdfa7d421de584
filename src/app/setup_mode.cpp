#include "app/setup_mode.h"

#include <windows.h>

#include "app/app_state.h"
#include "app/completion_dialog.h"
#include "app/exit_codes.h"
#include "app/setup_dialog.h"
#include "lang/ext_resource.h"
#include "lang/messages.h"
#include "res/resource_ids.h"
#include "support/test_hooks.h"

INT_PTR ShowDialog(const char* name, HWND owner, DLGPROC procedure)
{
    INT_PTR result = DialogBoxParamA(ResourceInstance, name, owner, procedure, 0);
    // A language module that cannot make the dialog (it lacks it, or names
    // a control class that does not exist) leaves the program's own.
    if (result == -1 && ResourceInstance != OwnInstance)
        result = DialogBoxParamA(OwnInstance, name, owner, procedure, 0);
    return result;
}

int RunSetupMode()
{
    // Only 1 means confirmed: -1, a dialog that could not be created,
    // applied nothing and must not be followed by the completion dialog.
    INT_PTR confirmed = ShowDialog("SETUPDLG", NULL, SetupDialogProc);
    TEST_STAMP("setup dialog ended");
    if (confirmed == -1) {
        if (!SilentMode)
            ShowMessage(LoadMessage(IDS_NO_SETUP_DIALOG), IDS_DISPLAY_NAME, MB_ICONERROR);
        return ExitNoDialog;
    }
    if (confirmed != 1)
        return ExitDone;
    ShowDialog("DONEDLG", NULL, CompletionDialogProc);
    TEST_STAMP("completion dialog");
    if (ProgramGroupPath[0] != '\0') {
        TEST_RECORD("OpenFolder", ProgramGroupPath);
        OpenInShell(ProgramGroupPath);
        TEST_STAMP("folder window");
    }
    return ExitDone;
}
