#include "integration/doc_types.h"

#include <windows.h>
#include <shlobj.h>

#include "integration/association_backup.h"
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
    dst[0] = '\0';
    return AppendText(dst, PathCapacity, before) && AppendText(dst, PathCapacity, text) &&
           AppendText(dst, PathCapacity, after);
}

static bool MainProgramPath(char* path) { return SiblingPath(path, MainProgramFile); }

static const char RecoveryExtension[] = ".rev";

static bool RecoveryExtensionIsProducts()
{
    char type[80];
    ReadRegString(HKEY_CLASSES_ROOT, RecoveryExtension, "", type, "", sizeof type);
    return AsciiEqualNoCase(type, RecoveryDocType);
}

// ".rev" is recorded as an archive extension is, and taken only when its
// previous owner could be recorded whole (README.md: What a killed run
// leaves).
static bool TakeRecoveryExtension()
{
    OwnedKey key;
    return RecoveryExtensionIsProducts() ||
           (ComposeOwnedKey(key, RecoveryExtension, true) && BackUpPreviousOwner(key));
}

void RegisterAppPath()
{
    char path[PathCapacity];
    if (MainProgramPath(path))
        WriteRegString(HKEY_LOCAL_MACHINE, AppPathKey, "", path);
    DWORD n = GetCurrentDirectoryA(sizeof path, path);
    if (n > 0 && n < sizeof path)
        WriteRegString(HKEY_LOCAL_MACHINE, AppPathKey, "Path", path);
}

// The product's document types, each with its name, its open command and
// its icon; ".rev" is pointed at the last one just before it.
enum { DocTypeCount = 3, DocTypeKeyCapacity = 40 };
static const char* const DocTypes[DocTypeCount] = {ArchiveDocType, ZipDocType, RecoveryDocType};
static const unsigned short DocTypeNames[DocTypeCount] = {IDS_NATIVE_TYPE, IDS_ZIP_TYPE, IDS_RECOVERY_TYPE};

void RegisterDocumentTypes()
{
    char program[PathCapacity];
    bool known = MainProgramPath(program);
    bool recoveryTaken = TakeRecoveryExtension();
    for (int type = 0; type < DocTypeCount; ++type) {
        const char* docType = DocTypes[type];
        if (type == DocTypeCount - 1 && recoveryTaken)
            WriteClassDefault(RecoveryExtension, RecoveryDocType);
        WriteClassDefault(docType, LoadMessage(DocTypeNames[type]));
        if (!known)
            continue;
        char key[DocTypeKeyCapacity], value[PathCapacity];
        if (JoinPath(key, sizeof key, docType, "shell\\open\\command") && Surround(value, "\"", program, "\" \"%1\""))
            WriteClassDefault(key, value);
        if (JoinPath(key, sizeof key, docType, "DefaultIcon") &&
            Surround(value, "", program, type == DocTypeCount - 1 ? ",1" : ",0"))
            WriteClassDefault(key, value);
    }
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, NULL, NULL);
}

void RegisterUninstallEntry()
{
    WriteRegString(HKEY_LOCAL_MACHINE, UninstallEntryKey, "DisplayName", LoadMessage(IDS_DISPLAY_NAME));
    char path[PathCapacity], command[PathCapacity];
    if (ModulePath(path) && Surround(command, "\"", path, "\""))
        WriteRegString(HKEY_LOCAL_MACHINE, UninstallEntryKey, "UninstallString", command);
}

void GiveBackRecoveryExtension()
{
    if (!RecoveryExtensionIsProducts())
        return;
    OwnedKey key;
    if (ComposeOwnedKey(key, RecoveryExtension, true) && GiveBackWhole(key))
        return;
    // Held by the product without a whole record of its previous owner
    // (it named the product already when setup took it, or its record holds
    // only the texts): only what the product wrote goes.
    DeleteRegKeyWithDefault(HKEY_CLASSES_ROOT, RecoveryExtension);
}

void RemoveUninstallEntry()
{
    // A sub-key another program put below the entry keeps the key, but the
    // product no longer shows as installed.
    DeleteRegValue(HKEY_LOCAL_MACHINE, UninstallEntryKey, "DisplayName");
    DeleteRegValue(HKEY_LOCAL_MACHINE, UninstallEntryKey, "UninstallString");
    if (!RegKeyHasSubKeys(HKEY_LOCAL_MACHINE, UninstallEntryKey))
        DeleteRegKey(HKEY_LOCAL_MACHINE, UninstallEntryKey);
}
