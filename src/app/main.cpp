#include <windows.h>

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/manual_deletion.h"
#include "app/setup_mode.h"
#include "app/single_instance.h"
#include "lang/ext_resource.h"
#include "lang/language_resources.h"
#include "lang/messages.h"
#include "res/resource_ids.h"
#include "support/dll_search.h"
#include "support/product_names.h"
#include "support/test_hooks.h"
#include "support/text.h"
#include "uninstall/uninstall.h"

bool SilentMode;
HICON DialogIcon;
HFONT BannerFont;
char ProgramGroupPath[PathCapacity];

// "宋体" in code page 936, whatever the system's ANSI code page is.
static const char SongTypeface[] = "\xCB\xCE\xCC\xE5";

// A silent setup waits this long for the claim of another setup or
// uninstall: long enough for another silent setup, or an uninstall's list
// passes, to end; short enough that an installer whose setup waits behind a
// dialog a user left open learns it within half a minute.
enum { SilentClaimWaitMs = 30000 };

// What only the dialogs of setup mode use: the rich-edit class of the setup
// dialog, the icon both dialogs set and the completion dialog's banner font.
// No other mode creates a window that could show them, so loading them here,
// in the order start-up always used, changes nothing anyone can see.
static HMODULE PrepareSetupDialogs()
{
    HMODULE richEdit = LoadSystemLibrary("riched32.dll");
    TEST_STAMP("riched32");
    DialogIcon = LoadIconA(ResourceInstance, "XQVICON");
    TEST_STAMP("dialog icon");
    BannerFont = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, SongTypeface);
    TEST_STAMP("banner font");
    return richEdit;
}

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
    // One setup or uninstall at a time; the removal script's calls pass.
    bool setup = choice.mode == RunMode::Setup;
    unsigned long claimWait = setup && SilentMode ? SilentClaimWaitMs : 0;
    if ((setup || choice.mode == RunMode::Uninstall) && !ClaimSingleInstance(claimWait)) {
        // A second one started by the user brings the first to the front;
        // one that holds the claim without a window is named.
        if (!SilentMode && !BringClaimHolderToFront())
            ShowMessage(LoadMessage(IDS_ALREADY_RUNNING), setup ? IDS_DISPLAY_NAME : IDS_UNINSTALL_CAPTION,
                        MB_ICONINFORMATION);
        code = ExitClaimHeld;
        choice.mode = RunMode::Nothing;
    }
    // COM serves the shell links of setup mode and the shell calls of setup
    // and uninstall; the service modes make neither, so they leave ole32
    // (and shell32) unloaded. Where it is started, it is started before any
    // mode's work, as always.
    bool ole = choice.mode == RunMode::Setup || choice.mode == RunMode::Uninstall;
    if (ole)
        OleInitialize(NULL);
    TEST_STAMP("OleInitialize");
    HMODULE richEdit = NULL;
    switch (choice.mode) {
    case RunMode::Uninstall:
        code = Uninstall();
        break;
    case RunMode::Setup:
        richEdit = PrepareSetupDialogs();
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

    if (richEdit)
        FreeLibrary(richEdit);
    if (ole)
        OleUninitialize();
    if (BannerFont)
        DeleteObject(BannerFont);
    TEST_STAMP("tear-down");
    return code;
}
