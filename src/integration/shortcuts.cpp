#include "integration/shortcuts.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

#include "integration/link_title.h"
#include "lang/messages.h"
#include "res/resource_ids.h"
#include "support/com_session.h"
#include "support/guarded_deletion.h"
#include "support/platform.h"
#include "support/product_names.h"
#include "support/test_hooks.h"
#include "support/text.h"

enum { GroupItemCount = 3, LinkPathUnits = 260 };

bool CreateShellLink(const char* target, const char* linkPath, const char* description)
{
    StartCom();
    IShellLinkA* link = NULL;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&link)))
        return false;
    link->SetPath(target);
    link->SetDescription(description);
    bool saved = false;
    IPersistFile* file = NULL;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file))) {
        WCHAR wide[LinkPathUnits];
        // A path that does not fit is not saved: a cut-off name would be
        // another file, or no terminated name at all.
        if (MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wide, LinkPathUnits) > 0)
            saved = SUCCEEDED(file->Save(wide, TRUE));
        file->Release();
    }
    link->Release();
    return saved;
}

bool SpecialFolderPath(int csidl, char* path)
{
    LPITEMIDLIST list = NULL;
    if (FAILED(SHGetSpecialFolderLocation(NULL, csidl, &list)))
        return false;
    // A folder without a file-system path counts as a failed query: an
    // empty path would make the names below relative to the current folder.
    bool ok = SHGetPathFromIDListA(list, path) != FALSE && path[0] != '\0';
    IMalloc* allocator = NULL;
    if (SUCCEEDED(SHGetMalloc(&allocator))) {
        allocator->Free(list);
        allocator->Release();
    }
    return ok;
}

// The desktop or start-menu shortcut; target is null when the executable's
// path could not be taken, and nothing is then created.
static void ApplyMainShortcut(int csidl, bool create, const char* target)
{
    char folder[PathCapacity], path[PathCapacity];
    if (!SpecialFolderPath(csidl, folder) || !JoinPath(path, sizeof path, folder, MainLinkFile))
        return;
    if (create) {
        if (target)
            CreateShellLink(target, path, LinkDescription);
        return;
    }
    DeletionBase base;
    OpenDeletionBase(base, folder);
    GuardedDelete(base, MainLinkFile, NamedFile, path);
}

// The program group's links: the file each leads to and its title, the
// main link's own or a message.
static const struct {
    const char* targetName;
    unsigned short titleId;
} GroupItems[GroupItemCount] = {
    {MainProgramFile, 0},
    {HelpFileLinkTarget, IDS_HELP_TITLE},
    {ConsoleManualFile, IDS_MANUAL_TITLE},
};

static void ApplyProgramGroup(int csidl, bool create, char* groupPath)
{
    char parent[PathCapacity], group[PathCapacity];
    // (The probe's seam stands for a programs folder the user may not change.)
    if (!SpecialFolderPath(csidl, parent) || !JoinPath(group, sizeof group, parent, ProgramGroupFolder) ||
        TEST_CHANGE_DENIED(group))
        return;
    if (!create) {
        DeletionBase base;
        OpenDeletionBase(base, parent);
        GuardedDeleteTree(base, ProgramGroupFolder, group);
        return;
    }
    if (groupPath)
        CopyText(groupPath, PathCapacity, group);
    CreateDirectoryA(group, NULL);
    for (const auto& item : GroupItems) {
        // Titles may come from a translation: one that is not a plain file
        // name must not decide where a file is written.
        const char* title = item.titleId ? LoadMessage(item.titleId) : MainLinkTitle;
        if (!IsUsableLinkTitle(title))
            continue;
        char link[PathCapacity], target[PathCapacity];
        if (!JoinPath(link, sizeof link, group, title) || !AppendText(link, sizeof link, LinkExtension))
            continue;
        if (!SiblingPath(target, item.targetName))
            continue;
        CreateShellLink(target, link, LinkDescription);
    }
}

void ApplyShortcuts(const IntegrationOptions& options, char* groupPath)
{
    char target[PathCapacity];
    const char* mainTarget = SiblingPath(target, MainProgramFile) ? target : NULL;
    ApplyMainShortcut(CSIDL_DESKTOPDIRECTORY, options.flag[FlagDesktop] != 0, mainTarget);
    ApplyMainShortcut(CSIDL_STARTMENU, options.flag[FlagStartMenu] != 0, mainTarget);

    bool create = options.flag[FlagProgramGroup] != 0;
    ApplyProgramGroup(CSIDL_PROGRAMS, create, groupPath);
    if (NtFamily())
        ApplyProgramGroup(CSIDL_COMMON_PROGRAMS, create, NULL);
}
