#include "integration/shell_extension.h"

#include <windows.h>

#include "integration/ownership.h"
#include "registry/registry.h"
#include "support/platform.h"
#include "support/product_names.h"
#include "support/text.h"

const char ShellExtensionClassId[] = "{5C1E7A42-3B9D-4F60-A2C8-71D4E09B6F35}";

static const char ClassKeys[] = "CLSID";
static const char ServerName[] = "InProcServer32";
static const char ApprovedKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

enum { HandlerKeyCapacity = 128 };

// The handler keys, "<type>\shellex\<handlers>" and, for most, a name below
// that, in the order they are written. The first ones are named by the
// class and get an empty default value; in all the others the default value
// names the class. Those of the product's own document types go whole on
// removal; the others sit under the shell's shared types, where other
// programs' handlers live beside them and theirs is named by the product, so
// removal clears the value and leaves the key.
enum { ClassNamedCount = 5, OwnHandlerCount = 7, HandlerCount = 13 };
enum { ArchiveTypeKey, ZipTypeKey, ExeFileKey, AllFilesKey, FolderKey, DriveKey, DirectoryKey };
enum { ContextMenuHandlers, PropertySheetHandlers, DropHandler, DragDropHandlers };
static const char* const HandlerTypes[] = {ArchiveDocType, ZipDocType, "exefile", "*", "Folder", "Drive", "Directory"};
static const char* const HandlerKinds[] = {"shellex\\ContextMenuHandlers", "shellex\\PropertySheetHandlers",
                                           "shellex\\DropHandler", "shellex\\DragDropHandlers"};
static const struct {
    unsigned char type, kind;
} Handlers[HandlerCount] = {
    {ArchiveTypeKey, ContextMenuHandlers}, {ArchiveTypeKey, PropertySheetHandlers},
    {ZipTypeKey, ContextMenuHandlers},     {ZipTypeKey, PropertySheetHandlers},
    {ExeFileKey, PropertySheetHandlers},   {ArchiveTypeKey, DropHandler},
    {ZipTypeKey, DropHandler},             {AllFilesKey, ContextMenuHandlers},
    {FolderKey, ContextMenuHandlers},      {FolderKey, DragDropHandlers},
    {DriveKey, DragDropHandlers},          {DirectoryKey, ContextMenuHandlers},
    {DirectoryKey, DragDropHandlers},
};

enum HandlerWork { RemoveEarlier, GiveBackRecorded, Register };

// Out of line, so that the loop below is not copied for each kind of work.
__attribute__((noinline)) static void ApplyHandler(HandlerWork work, int i)
{
    char key[HandlerKeyCapacity];
    const char* name = i < ClassNamedCount ? ShellExtensionClassId : i < OwnHandlerCount ? NULL : ShellHandlerName;
    if (!JoinPath(key, sizeof key, HandlerTypes[Handlers[i].type], HandlerKinds[Handlers[i].kind]) ||
        (name && !JoinPath(key, sizeof key, key, name)))
        return;
    if (work == Register)
        TakeString(HKEY_CLASSES_ROOT, key, "", i < ClassNamedCount ? "" : ShellExtensionClassId);
    else if (work == GiveBackRecorded)
        GiveBackKey(HKEY_CLASSES_ROOT, key);
    else if (i < OwnHandlerCount)
        DeleteClassKey(key);
    else
        DeleteRegValue(HKEY_CLASSES_ROOT, key, "");
}

// The class keys, "CLSID\<class>" and its server's key below it. Constant
// names, whose joins always fit: each size counts the separator or the
// terminator that follows the name.
static void ClassKeyPaths(char* classKey, char* serverKey)
{
    static_assert(sizeof ClassKeys + sizeof ShellExtensionClassId + sizeof ServerName <= HandlerKeyCapacity,
                  "the class keys fit their buffers");
    JoinPath(classKey, HandlerKeyCapacity, ClassKeys, ShellExtensionClassId);
    JoinPath(serverKey, HandlerKeyCapacity, classKey, ServerName);
}

static void ApplyHandlers(HandlerWork work)
{
    for (int i = 0; i < HandlerCount; ++i)
        ApplyHandler(work, i);
}

void ApplyShellExtension(const IntegrationOptions& options)
{
    char classKey[HandlerKeyCapacity], serverKey[HandlerKeyCapacity];
    ClassKeyPaths(classKey, serverKey);
    if (!options.flag[FlagShellExt]) {
        GiveBackKey(HKEY_CLASSES_ROOT, classKey);
        ApplyHandlers(GiveBackRecorded);
        GiveBackKey(HKEY_LOCAL_MACHINE, ApprovedKey);
        return;
    }
    char module[PathCapacity];
    if (SiblingPath(module, ShellExtensionFile) && GetFileAttributesA(module) != INVALID_FILE_ATTRIBUTES) {
        TakeString(HKEY_CLASSES_ROOT, classKey, "", ShellExtensionClassName);
        TakeString(HKEY_CLASSES_ROOT, serverKey, "", module);
        TakeString(HKEY_CLASSES_ROOT, serverKey, "ThreadingModel", "Apartment");
    }
    ApplyHandlers(Register);
    TakeString(HKEY_LOCAL_MACHINE, ApprovedKey, ShellExtensionClassId, ShellExtensionApprovedName);
}

void RemoveEarlierShellExtension()
{
    char classKey[HandlerKeyCapacity], serverKey[HandlerKeyCapacity];
    ClassKeyPaths(classKey, serverKey);
    if (!ValueNamesThisInstallation(HKEY_CLASSES_ROOT, serverKey, ""))
        return;
    DeleteClassKey(serverKey);
    DeleteClassKey(classKey);
    ApplyHandlers(RemoveEarlier);
    DeleteRegValue(HKEY_LOCAL_MACHINE, ApprovedKey, ShellExtensionClassId);
}
