#include "integration/shell_extension.h"

#include <windows.h>

#include "registry/registry.h"
#include "support/platform.h"
#include "support/product_names.h"

#define CLASS_ID "{5C1E7A42-3B9D-4F60-A2C8-71D4E09B6F35}"

const char ShellExtensionClassId[] = CLASS_ID;

static const char ClassKey[] = "CLSID\\" CLASS_ID;
static const char ServerKey[] = "CLSID\\" CLASS_ID "\\InProcServer32";
static const char ApprovedKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

// Handler keys named by the class, with an empty default value.
static const char* const ClassNamedHandlers[] = {
    "Molvane\\shellex\\ContextMenuHandlers\\" CLASS_ID,
    "Molvane\\shellex\\PropertySheetHandlers\\" CLASS_ID,
    "Molvane.ZIP\\shellex\\ContextMenuHandlers\\" CLASS_ID,
    "Molvane.ZIP\\shellex\\PropertySheetHandlers\\" CLASS_ID,
    "exefile\\shellex\\PropertySheetHandlers\\" CLASS_ID,
};
// Keys of the product's document types whose default value names the class.
static const char* const DropHandlers[] = {
    "Molvane\\shellex\\DropHandler",
    "Molvane.ZIP\\shellex\\DropHandler",
};
// Keys under the shell's shared types: other programs' handlers live beside
// them, so removal clears the value and leaves the key.
static const char* const SharedHandlers[] = {
    "*\\shellex\\ContextMenuHandlers\\Molvane",     "Folder\\shellex\\ContextMenuHandlers\\Molvane",
    "Folder\\shellex\\DragDropHandlers\\Molvane",   "Drive\\shellex\\DragDropHandlers\\Molvane",
    "Directory\\shellex\\ContextMenuHandlers\\Molvane", "Directory\\shellex\\DragDropHandlers\\Molvane",
};

static void Register()
{
    char module[PathCapacity];
    if (SiblingPath(module, ShellExtensionFile) && GetFileAttributesA(module) != INVALID_FILE_ATTRIBUTES) {
        WriteRegString(HKEY_CLASSES_ROOT, ClassKey, "", "Molvane");
        WriteRegString(HKEY_CLASSES_ROOT, ServerKey, "", module);
        WriteRegString(HKEY_CLASSES_ROOT, ServerKey, "ThreadingModel", "Apartment");
    }
    for (const char* key : ClassNamedHandlers)
        WriteRegString(HKEY_CLASSES_ROOT, key, "", "");
    for (const char* key : DropHandlers)
        WriteRegString(HKEY_CLASSES_ROOT, key, "", CLASS_ID);
    for (const char* key : SharedHandlers)
        WriteRegString(HKEY_CLASSES_ROOT, key, "", CLASS_ID);
    WriteRegString(HKEY_LOCAL_MACHINE, ApprovedKey, CLASS_ID, "Molvane shell extension");
}

static void Remove()
{
    DeleteRegKey(HKEY_CLASSES_ROOT, ServerKey);
    DeleteRegKey(HKEY_CLASSES_ROOT, ClassKey);
    for (const char* key : ClassNamedHandlers)
        DeleteRegKey(HKEY_CLASSES_ROOT, key);
    for (const char* key : DropHandlers)
        DeleteRegKey(HKEY_CLASSES_ROOT, key);
    for (const char* key : SharedHandlers)
        DeleteRegValue(HKEY_CLASSES_ROOT, key, "");
    DeleteRegValue(HKEY_LOCAL_MACHINE, ApprovedKey, CLASS_ID);
}

void ApplyShellExtension(const IntegrationOptions& options)
{
    if (options.flag[FlagShellExt])
        Register();
    else
        Remove();
}
