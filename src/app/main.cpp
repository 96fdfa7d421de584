#include <windows.h>

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/manual_deletion.h"
#include "app/setup_mode.h"
#include "app/single_instance.h"
#include "lang/ext_resource.h"
#include "lang/language_resources.h"
#include "lang/messages.h"
#include "res/resource_ids.h"
#include "support/message_template.h"
#include "support/product_names.h"
#include "support/text.h"
#include "uninstall/uninstall.h"

bool SilentMode;
HICON DialogIcon;
HFONT BannerFont;
char ProgramGroupPath[PathCapacity];

// "宋体" in code page 936, whatever the system's ANSI code page is.
static const char SongTypeface[] = "\xCB\xCE\xCC\xE5";

static HMODULE LoadRichEdit()
{
    // From the system folder only: a riched32.dll planted beside the
    // executable must not be loaded.
    char path[PathCapacity];
    UINT n = GetSystemDirectoryA(path, sizeof path);
    if (n == 0 || n >= sizeof path || !JoinPath(path, sizeof path, path, "riched32.dll"))
        return NULL;
    return LoadLibraryA(path);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    TheExtResource().Load(instance, nullptr);
    TheLanguageResources().Load(TranslationFile);
    OleInitialize(NULL);
    HMODULE richEdit = LoadRichEdit();
    DialogIcon = LoadIconA(ResourceInstance, "XQVICON");
    BannerFont = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, SongTypeface);

    CommandLineChoice choice = ParseCommandLine(commandLine ? commandLine : "");
    SilentMode = choice.silent;
    // One setup or uninstall at a time; the removal script's calls pass.
    if ((choice.mode == RunMode::Uninstall || choice.mode == RunMode::Setup) && !ClaimSingleInstance())
        choice.mode = RunMode::Nothing;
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

    if (richEdit)
        FreeLibrary(richEdit);
    OleUninitialize();
    DeleteObject(BannerFont);
    return 0;
}
