#include "app/setup_mode.h"

#include <windows.h>

#include "app/app_state.h"
#include "app/completion_dialog.h"
#include "app/setup_dialog.h"
#include "integration/doc_types.h"
#include "lang/ext_resource.h"
#include "support/com_session.h"
#include "support/platform.h"
#include "support/test_hooks.h"
#include "support/text.h"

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

void ApplySetupChoices(const IntegrationOptions& options)
{
    StoreIntegrationOptions(options);
    TEST_STAMP("options stored");
    ApplyIntegration(options, ProgramGroupPath);
    RegisterUninstallEntry();
    TEST_STAMP("RegisterUninstallEntry");
}

// The dialogs, with what only they use: the rich-edit class of the setup
// dialog, the icon both set and the completion dialog's banner font. OLE
// comes first, as the dialogs' controls and the completion dialog's shell
// calls may use it.
static void RunSetupDialogs()
{
    StartComForDialogs();
    HMODULE richEdit = LoadRichEdit();
    TEST_STAMP("riched32");
    DialogIcon = LoadIconA(ResourceInstance, "XQVICON");
    TEST_STAMP("dialog icon");
    BannerFont = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, SongTypeface);
    TEST_STAMP("banner font");
    // Only 1 means confirmed: -1, a dialog that could not be created,
    // applied nothing and must not be followed by the completion dialog.
    int confirmed = DialogBoxParamA(ResourceInstance, "SETUPDLG", NULL, SetupDialogProc, 0);
    TEST_STAMP("setup dialog ended");
    // The completion dialog only shows what was done and starts what the
    // user asks for; nothing of the integration depends on it.
    if (confirmed == 1) {
        DialogBoxParamA(ResourceInstance, "DONEDLG", NULL, CompletionDialogProc, 0);
        TEST_STAMP("completion dialog");
    }
    if (richEdit)
        FreeLibrary(richEdit);
    if (BannerFont)
        DeleteObject(BannerFont);
}

// Without a window: the record the setup dialog would have collected is the
// stored one as read, since showing a record and collecting it again keeps
// flags 0 to 11 and 20 to 25 as they were read (each 0 or 1; the greyed
// shell-extension choices included) and leaves 12 to 19 as the dialog
// starts them, 0. It makes no window: COM is started without one where the
// links are written.
static void RunSilentSetup()
{
    IntegrationOptions options;
    ReadChoicesToConfirm(options);
    TEST_STAMP("options read");
    ApplySetupChoices(options);
}

void RunSetupMode()
{
    if (SilentMode)
        RunSilentSetup();
    else
        RunSetupDialogs();
    if (ProgramGroupPath[0] != '\0') {
        TEST_RECORD("OpenFolder", ProgramGroupPath);
        OpenInShell(ProgramGroupPath);
        TEST_STAMP("folder window");
    }
}
