#include <windows.h>

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/manual_deletion.h"
#include "app/setup_mode.h"
#include "app/single_instance.h"
#include "lang/ext_resource.h"
#include "lang/language_resources.h"
#include "support/com_session.h"
#include "support/product_names.h"
#include "support/test_hooks.h"
#include "support/text.h"
#include "uninstall/uninstall.h"

bool SilentMode;
HICON DialogIcon;
HFONT BannerFont;
char ProgramGroupPath[PathCapacity];

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    TEST_STAMP("WinMain");
    TheExtResource().Load(instance, nullptr);
    TEST_STAMP("language module");
    TheLanguageResources().Load(TranslationFile);
    TEST_STAMP("translation file");

    CommandLineChoice choice = ParseCommandLine(commandLine ? commandLine : "");
    SilentMode = choice.silent;
    // One setup or uninstall at a time; the removal script's calls pass.
    if ((choice.mode == RunMode::Uninstall || choice.mode == RunMode::Setup) && !ClaimSingleInstance())
        choice.mode = RunMode::Nothing;
    // COM is started where a mode first needs it (support/com_session.h).
    switch (choice.mode) {
    case RunMode::Uninstall:
        Uninstall();
        break;
    case RunMode::Setup:
        RunSetupMode();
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
    return 0;
}
