#include "app/setup_mode.h"

#include <windows.h>

#include "app/app_state.h"
#include "app/completion_dialog.h"
#include "app/setup_dialog.h"
#include "lang/ext_resource.h"
#include "support/test_hooks.h"

void RunSetupMode()
{
    // Only 1 means confirmed: -1, a dialog that could not be created,
    // applied nothing and must not be followed by the completion dialog.
    int confirmed = DialogBoxParamA(ResourceInstance, "SETUPDLG", NULL, SetupDialogProc, 0);
    TEST_STAMP("setup dialog ended");
    if (confirmed != 1)
        return;
    DialogBoxParamA(ResourceInstance, "DONEDLG", NULL, CompletionDialogProc, 0);
    TEST_STAMP("completion dialog");
    if (ProgramGroupPath[0] != '\0') {
        TEST_RECORD("OpenFolder", ProgramGroupPath);
        OpenInShell(ProgramGroupPath);
        TEST_STAMP("folder window");
    }
}
