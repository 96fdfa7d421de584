/*
 * Writes the per-machine application path and uninstall entry and the document types under
 * HKEY_CLASSES_ROOT, and removes what the earlier layout left of them. Registration goes through
 * TakeString and TakeValue, so ApplyIntegration opens the ownership record before calling in here.
 * Removal has no such record to go by: it deletes directly, and only where a stored command or
 * path names this installation. It has to run before registration, or it would hit the new values.
 */
#include "integration/doc_types.h"

#include <windows.h>
#include <shlobj.h>

#include "integration/association_backup.h"
#include "integration/ownership.h"
#include "lang/messages.h"
#include "registry/registry.h"
#include "res/resource_ids.h"
#include "support/platform.h"
#include "support/product_names.h"
#include "support/text.h"

// before + text + after into a path-sized buffer; false when it does not fit,
// so that a cut-off command is never registered.
static bool Surround(char* dst, const char* before, const char* text, const char* after)
{
    // The text is built by appending, so the buffer has to start out empty.
    dst[0] = '\0';
    return AppendText(dst, PathCapacity, before) && AppendText(dst, PathCapacity, text) &&
           AppendText(dst, PathCapacity, after);
}

static bool MainProgramPath(char* path) { return SiblingPath(path, MainProgramFile); }

static const char RecoveryExtension[] = ".rev";

// Compares only the default value of ".rev", so the answer holds even after the document type's
// own key has been deleted.
static bool RecoveryExtensionIsProducts()
{
    char type[80];
    ReadRegString(HKEY_CLASSES_ROOT, RecoveryExtension, "", type, "", sizeof type);
    return AsciiEqualNoCase(type, RecoveryDocType);
}

void RegisterAppPath()
{
    char path[PathCapacity];
    if (MainProgramPath(path))
        TakeString(HKEY_LOCAL_MACHINE, AppPathKey, "", path);
    if (CurrentFolder(path))
        TakeString(HKEY_LOCAL_MACHINE, AppPathKey, "Path", path);
}

// The product's document types, each with its name, its open command and
// its icon; ".rev" is pointed at the last one just before it.
enum { DocTypeCount = 3, DocTypeKeyCapacity = 40 };
// Runs parallel to DocTypeNames. The recovery type must stay last, because RegisterDocumentTypes
// picks it out by that position.
static const char* const DocTypes[DocTypeCount] = {ArchiveDocType, ZipDocType, RecoveryDocType};
static const unsigned short DocTypeNames[DocTypeCount] = {IDS_NATIVE_TYPE, IDS_ZIP_TYPE, IDS_RECOVERY_TYPE};
static const char OpenCommandKey[] = "shell\\open\\command";

void RegisterDocumentTypes()
{
    char program[PathCapacity];
    bool known = MainProgramPath(program);
    for (int type = 0; type < DocTypeCount; ++type) {
        const char* docType = DocTypes[type];
        if (type == DocTypeCount - 1)
            TakeString(HKEY_CLASSES_ROOT, RecoveryExtension, "", RecoveryDocType);
        TakeString(HKEY_CLASSES_ROOT, docType, "", LoadMessage(DocTypeNames[type]));
        // Without the program's path a type still gets its name, but no command or icon.
        if (!known)
            continue;
        // "\shell\open\command" and the final NUL take 20 of the 40 bytes, which leaves 20
        // characters for the type's name.
        char key[DocTypeKeyCapacity], value[PathCapacity];
        if (JoinPath(key, sizeof key, docType, OpenCommandKey) && Surround(value, "\"", program, "\" \"%1\""))
            TakeString(HKEY_CLASSES_ROOT, key, "", value);
        // The recovery type shows the program's icon 1, the other two icon 0.
        if (JoinPath(key, sizeof key, docType, "DefaultIcon") &&
            Surround(value, "", program, type == DocTypeCount - 1 ? ",1" : ",0"))
            TakeString(HKEY_CLASSES_ROOT, key, "", value);
    }
    // Sent once, after the loop, so that the shell rereads associations that are already complete.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, NULL, NULL);
}

// The entry in the list of installed programs, with what that list shows
// and what deployment tools read: the quiet uninstall is the silent switch.
void RegisterUninstallEntry()
{
    static const DWORD Set = 1;
    const char* key = UninstallEntryKey;
    TakeString(HKEY_LOCAL_MACHINE, key, "DisplayName", LoadMessage(IDS_DISPLAY_NAME));
    char path[PathCapacity], text[PathCapacity];
    if (!ModulePath(path) || !Surround(text, "\"", path, "\""))
        return;
    TakeString(HKEY_LOCAL_MACHINE, key, "UninstallString", text);
    // Extends the quoted path still in text, so UninstallString has to be written before this.
    if (AppendText(text, sizeof text, " " MOLVANE_SILENT_SWITCH))
        TakeString(HKEY_LOCAL_MACHINE, key, "QuietUninstallString", text);
    TakeString(HKEY_LOCAL_MACHINE, key, "Publisher", LoadMessage(IDS_PUBLISHER));
    TakeString(HKEY_LOCAL_MACHINE, key, "URLInfoAbout", HomepageUrl);
    TakeValue(HKEY_LOCAL_MACHINE, key, "NoModify", REG_DWORD, &Set, sizeof Set);
    TakeValue(HKEY_LOCAL_MACHINE, key, "NoRepair", REG_DWORD, &Set, sizeof Set);
    // The empty name cuts path down to its folder; from here on it no longer names the running
    // module.
    if (ReplaceNameInPath(path, sizeof path, ""))
        TakeString(HKEY_LOCAL_MACHINE, key, "InstallLocation", path);
    if (MainProgramPath(path) && Surround(text, "", path, ",0"))
        TakeString(HKEY_LOCAL_MACHINE, key, "DisplayIcon", text);
}

void RemoveEarlierDocumentTypes()
{
    for (const char* docType : DocTypes) {
        char key[DocTypeKeyCapacity];
        if (JoinPath(key, sizeof key, docType, OpenCommandKey) && ValueNamesThisInstallation(HKEY_CLASSES_ROOT, key, ""))
            DeleteRegKeyTree(HKEY_CLASSES_ROOT, docType);
    }
    OwnedKey rev;
    if (ComposeOwnedKey(rev, RecoveryExtension, true) && HasEarlierRecord(rev)) {
        // If another program has taken ".rev" since, its value stays and only the old record goes.
        if (RecoveryExtensionIsProducts())
            GiveBackWhole(rev);
        ForgetEarlierRecord(rev);
    }
    if (ValueNamesThisInstallation(HKEY_LOCAL_MACHINE, UninstallEntryKey, "UninstallString")) {
        // A sub-key another program put below the entry keeps the key, but
        // the product no longer shows as installed.
        DeleteRegValue(HKEY_LOCAL_MACHINE, UninstallEntryKey, "DisplayName");
        // Deleted after DisplayName because it is what identifies the entry: a run that dies
        // between the two can still recognise it next time.
        DeleteRegValue(HKEY_LOCAL_MACHINE, UninstallEntryKey, "UninstallString");
        if (!RegKeyHasSubKeys(HKEY_LOCAL_MACHINE, UninstallEntryKey))
            DeleteRegKey(HKEY_LOCAL_MACHINE, UninstallEntryKey);
    }
    if (ValueNamesThisInstallation(HKEY_LOCAL_MACHINE, AppPathKey, ""))
        DeleteRegKey(HKEY_LOCAL_MACHINE, AppPathKey);
}
