#include "integration/shell_extension.h"

#include <windows.h>

#include "registry/registry.h"
#include "support/platform.h"
#include "support/product_names.h"
#include "support/text.h"

const char ShellExtensionClassId[] = "{5C1E7A42-3B9D-4F60-A2C8-71D4E09B6F35}";

static const char ClassKeys[] = "CLSID";
static const char ServerName[] = "InProcServer32";
static const char ApprovedKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

enum { HandlerKeyCapacity = 128 };

// The handler keys, in the order they are written. The first ones are named
// by the class below these keys and get an empty default value; in all the
// others the default value names the class. Those of the product's own
// document types go whole on removal; the others sit under the shell's
// shared types, where other programs' handlers live beside them, so removal
// clears the value and leaves the key.
enum { ClassNamedCount = 5, OwnHandlerCount = 7, HandlerCount = 13 };
static const char* const Handlers[HandlerCount] = {
    "Molvane\\shellex\\ContextMenuHandlers",
    "Molvane\\shellex\\PropertySheetHandlers",
    "Molvane.ZIP\\shellex\\ContextMenuHandlers",
    "Molvane.ZIP\\shellex\\PropertySheetHandlers",
    "exefile\\shellex\\PropertySheetHandlers",
    "Molvane\\shellex\\DropHandler",
    "Molvane.ZIP\\shellex\\DropHandler",
    "*\\shellex\\ContextMenuHandlers\\Molvane",
    "Folder\\shellex\\ContextMenuHandlers\\Molvane",
    "Folder\\shellex\\DragDropHandlers\\Molvane",
    "Drive\\shellex\\DragDropHandlers\\Molvane",
    "Directory\\shellex\\ContextMenuHandlers\\Molvane",
    "Directory\\shellex\\DragDropHandlers\\Molvane",
};

static __attribute__((noinline)) void ApplyHandler(bool on, const char* key, const char* value, bool keyGoes)
{
    if (on)
        WriteRegString(HKEY_CLASSES_ROOT, key, "", value);
    else if (keyGoes)
        DeleteRegKey(HKEY_CLASSES_ROOT, key);
    else
        DeleteRegValue(HKEY_CLASSES_ROOT, key, "");
}

void ApplyShellExtension(const IntegrationOptions& options)
{
    bool on = options.flag[FlagShellExt] != 0;
    char classKey[HandlerKeyCapacity], serverKey[HandlerKeyCapacity];
    JoinPath(classKey, sizeof classKey, ClassKeys, ShellExtensionClassId);
    JoinPath(serverKey, sizeof serverKey, classKey, ServerName);
    if (!on) {
        DeleteRegKey(HKEY_CLASSES_ROOT, serverKey);
        DeleteRegKey(HKEY_CLASSES_ROOT, classKey);
    } else {
        char module[PathCapacity];
        if (SiblingPath(module, ShellExtensionFile) && GetFileAttributesA(module) != INVALID_FILE_ATTRIBUTES) {
            WriteRegString(HKEY_CLASSES_ROOT, classKey, "", "Molvane");
            WriteRegString(HKEY_CLASSES_ROOT, serverKey, "", module);
            WriteRegString(HKEY_CLASSES_ROOT, serverKey, "ThreadingModel", "Apartment");
        }
    }
    for (int i = 0; i < HandlerCount; ++i) {
        char key[HandlerKeyCapacity];
        const char* name = Handlers[i];
        const char* value = ShellExtensionClassId;
        if (i < ClassNamedCount) {
            JoinPath(key, sizeof key, name, ShellExtensionClassId);
            name = key;
            value = "";
        }
        ApplyHandler(on, name, value, i < OwnHandlerCount);
    }
    if (on)
        WriteRegString(HKEY_LOCAL_MACHINE, ApprovedKey, ShellExtensionClassId, "Molvane shell extension");
    else
        DeleteRegValue(HKEY_LOCAL_MACHINE, ApprovedKey, ShellExtensionClassId);
}
