#include <windows.h>

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/setup_mode.h"
#include "app/single_instance.h"
#include "lang/ext_resource.h"
#include "lang/language_resources.h"
#include "lang/messages.h"
#include "res/resource_ids.h"
#include "support/com_session.h"
#include "support/exit_codes.h"
#include "support/platform.h"
#include "support/product_names.h"
#include "support/test_hooks.h"
#include "support/text.h"
#include "uninstall/manual_deletion.h"
#include "uninstall/uninstall.h"

// A silent setup waits this long for the claim of another setup or
// uninstall: long enough for another silent setup, or an uninstall's list
// passes, to end; short enough that an installer whose setup waits behind a
// dialog a user left open learns it within half a minute.
enum { SilentClaimWaitMs = 30000 };

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    TEST_STAMP("WinMain");
    TheExtResource().Load(instance, nullptr);
    TEST_STAMP("language module");
    TheLanguageResources().Load(TranslationFile);
    TEST_STAMP("translation file");

    CommandLineChoice choice = ParseCommandLine(commandLine ? commandLine : "");
    SilentMode = choice.silent;
    int code = ExitDone;
    bool setup = choice.mode == RunMode::Setup;
    bool changes = setup || choice.mode == RunMode::Uninstall;
    unsigned long claimWait = setup && SilentMode ? SilentClaimWaitMs : 0;
    char executable[PathCapacity];
    unsigned message = 0, icon = MB_ICONERROR;
    // Its own path names the installation in every value, link and
    // deletion: one that names no file exactly (on the NT family, a name the
    // ANSI code page lacks a character of, or holds only by a best fit,
    // which may be another installation's) changes nothing.
    if (changes && !ModulePath(executable)) {
        code = ExitUnusableFolder;
        message = IDS_UNUSABLE_FOLDER;
    }
    // One setup or uninstall at a time; the removal script's calls pass.
    // A second one started by the user brings the first to the front; one
    // that holds the claim without a window is named.
    else if (changes && !ClaimSingleInstance(claimWait)) {
        code = ExitClaimHeld;
        if (!SilentMode && !BringClaimHolderToFront()) {
            message = IDS_ALREADY_RUNNING;
            icon = MB_ICONINFORMATION;
        }
    }
    if (code != ExitDone) {
        if (message)
            ShowMessage(LoadMessage(message), setup ? IDS_DISPLAY_NAME : IDS_UNINSTALL_CAPTION, icon);
        choice.mode = RunMode::Nothing;
    }
    // COM is started where a mode first needs it (support/com_session.h).
    switch (choice.mode) {
    case RunMode::Uninstall:
        code = Uninstall();
        break;
    case RunMode::Setup:
        code = RunSetupMode();
        break;
    case RunMode::Wait:
        Sleep(2000);
        break;
    case RunMode::Warning:
        ShowExecutableLeftMessage();
        break;
    case RunMode::Clean:
    case RunMode::Nothing:
        break;
    }
    EndCom();
    TEST_STAMP("tear-down");
    return code;
}
