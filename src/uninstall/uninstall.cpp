#include "uninstall/uninstall.h"

#include <windows.h>
#include <shlobj.h>

#include "integration/associations.h"
#include "integration/options.h"
#include "integration/shell_extension.h"
#include "integration/shortcuts.h"
#include "lang/ext_resource.h"
#include "lang/messages.h"
#include "registry/registry.h"
#include "res/resource_ids.h"
#include "support/message_template.h"
#include "support/platform.h"
#include "support/product_names.h"
#include "support/test_hooks.h"
#include "support/text.h"
#include "uninstall/removal_script.h"
#include "uninstall/uninstall_list.h"

static const char* const ListFileName = UninstallListFile;

void RemoveIntegration()
{
    IntegrationOptions none;
    ZeroMemory(&none, sizeof none);
    ApplyFileAssociations(none);
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, NULL, NULL);
    ApplyShellExtension(none);
    ApplyShortcuts(none, NULL);
    DeleteRegKeyTree(HKEY_CLASSES_ROOT, ArchiveDocType);
    DeleteRegKeyTree(HKEY_CLASSES_ROOT, ZipDocType);
    DeleteRegKeyTree(HKEY_CLASSES_ROOT, RecoveryDocType);
    DeleteRegKeyTree(HKEY_CLASSES_ROOT, ".rev");
    DeleteRegKey(HKEY_LOCAL_MACHINE, UninstallEntryKey);
    DeleteRegKey(HKEY_LOCAL_MACHINE, AppPathKey);
    DeleteRegKeyTree(HKEY_CURRENT_USER, "");
}

static size_t ReadFromHandle(void* context, char* buffer, size_t capacity)
{
    DWORD got = 0;
    if (!ReadFile((HANDLE)context, buffer, (DWORD)capacity, &got, NULL))
        return 0;
    return got;
}

// One pass over the list; returns how many entries it deleted.
static unsigned long DeleteListedOnce(HANDLE list, const char* folder)
{
    SetFilePointer(list, 0, NULL, FILE_BEGIN);
    ListReader reader;
    StartListReader(reader, ReadFromHandle, list);
    char entry[ListLineCapacity];
    unsigned long deleted = 0;
    while (NextListEntry(reader, entry)) {
        char path[PathCapacity];
        if (!ListEntryPath(path, sizeof path, folder, entry))
            continue;
        DWORD attributes = GetFileAttributesA(path);
        SetFileAttributesA(path, 0);
        BOOL ok = (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                      ? RemoveDirectoryA(path)
                      : DeleteFileA(path);
        if (ok)
            ++deleted;
    }
    TEST_RECORD_NUMBER("ListPass", deleted);
    return deleted;
}

void Uninstall()
{
    char executable[PathCapacity];
    char folder[PathCapacity];
    if (!ModulePath(executable) || !InstallationFolderOf(executable, folder, sizeof folder))
        return;
    SetCurrentDirectoryA(folder);
    if (!AppendPathSeparatorBounded(folder, sizeof folder))
        return;

    if (MessageBoxA(NULL, LoadMessage(IDS_CONFIRM), LoadMessage(IDS_UNINSTALL_CAPTION), MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) !=
        IDYES)
        return;

    HANDLE list = CreateFileA(ListFileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (list == INVALID_HANDLE_VALUE) {
        char text[MessageCapacity + sizeof ListFileName];
        FillTemplate(text, sizeof text, LoadMessage(IDS_NO_LIST), ListFileName);
        MessageBoxA(NULL, text, LoadMessage(IDS_UNINSTALL_CAPTION), MB_ICONERROR | MB_SETFOREGROUND);
        return;
    }

    RemoveIntegration();
    // The language module's file is in the list; it must not be in use.
    TheExtResource().Release();

    for (const char* name : HelpIndexFiles) {
        SetFileAttributesA(name, 0);
        DeleteFileA(name);
    }

    while (DeleteListedOnce(list, folder) != 0) {
    }
    CloseHandle(list);
    DeleteFileA(ListFileName);

    StartRemovalScript();
}
