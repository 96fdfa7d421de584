#include "app/setup_mode.h"

#include <windows.h>

#include "app/app_state.h"
#include "app/completion_dialog.h"
#include "app/dialog_controls.h"
#include "app/setup_dialog.h"
#include "integration/options.h"
#include "lang/ext_resource.h"
#include "lang/messages.h"
#include "res/resource_ids.h"
#include "support/com_session.h"
#include "support/dll_search.h"
#include "support/exit_codes.h"
#include "support/test_hooks.h"

// "宋体" in code page 936, whatever the system's ANSI code page is.
static const char SongTypeface[] = "\xCB\xCE\xCC\xE5";

// The dialogs, with what only they use: the rich-edit class of the setup
// dialog, the icon both set and the completion dialog's banner font. COM
// comes first, as the dialogs' controls and the completion dialog's shell
// calls may use it.
static int RunSetupDialogs()
{
    StartComForDialogs();
    HMODULE richEdit = LoadSystemLibrary("riched32.dll");
    TEST_STAMP("riched32");
    DialogIcon = LoadIconA(ResourceInstance, "XQVICON");
    TEST_STAMP("dialog icon");
    BannerFont = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, SongTypeface);
    TEST_STAMP("banner font");
    // Only 1 means confirmed: -1, a dialog that could not be created,
    // applied nothing and must not be followed by the completion dialog.
    INT_PTR confirmed = ShowDialog("SETUPDLG", NULL, SetupDialogProc);
    TEST_STAMP("setup dialog ended");
    int code = ExitDone;
    if (confirmed == -1) {
        ShowMessage(LoadMessage(IDS_NO_SETUP_DIALOG), IDS_DISPLAY_NAME, MB_ICONERROR);
        code = ExitNoDialog;
    } else if (confirmed == 1) {
        // The completion dialog only shows what was done and starts what the
        // user asks for; nothing of the integration depends on it.
        ShowDialog("DONEDLG", NULL, CompletionDialogProc);
        TEST_STAMP("completion dialog");
    }
    if (richEdit)
        FreeLibrary(richEdit);
    if (BannerFont)
        DeleteObject(BannerFont);
    return code;
}

// Without a window: the record the setup dialog would have collected is the
// stored one as read, since showing a record and collecting it again keeps
// the archive types' flags and those from FlagDesktop on as they were read
// (each 0 or 1; the greyed shell-extension choices included) and leaves the
// flags between as the dialog starts them, 0. It makes no window: COM is
// started without one where the links are written.
static int RunSilentSetup()
{
    IntegrationOptions options;
    ReadChoicesToConfirm(options);
    TEST_STAMP("options read");
    ApplySetupChoices(options, ProgramGroupPath);
    return ExitDone;
}

int RunSetupMode()
{
    int code = SilentMode ? RunSilentSetup() : RunSetupDialogs();
    if (ProgramGroupPath[0] != '\0') {
        TEST_RECORD("OpenFolder", ProgramGroupPath);
        OpenInShell(ProgramGroupPath);
        TEST_STAMP("folder window");
    }
    return code;
}
