#include "integration/shortcuts.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

#include "integration/link_title.h"
#include "integration/ownership.h"
#include "lang/messages.h"
#include "res/resource_ids.h"
#include "support/com_session.h"
#include "support/guarded_deletion.h"
#include "support/platform.h"
#include "support/product_names.h"
#include "support/test_hooks.h"
#include "support/text.h"

enum { GroupItemCount = 3, LinkPathUnits = 260 };

// A shell link object with its file interface, and the link's path as the
// latter takes it; false, with nothing to release, when one is missing or
// the path does not fit (a cut-off name would be another file).
static bool OpenShellLink(const char* linkPath, IShellLinkA*& link, IPersistFile*& file, WCHAR* wide)
{
    StartCom();
    link = NULL;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&link)))
        return false;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file))) {
        if (MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wide, LinkPathUnits) > 0)
            return true;
        file->Release();
    }
    link->Release();
    return false;
}

bool CreateShellLink(const char* target, const char* linkPath, const char* description)
{
    IShellLinkA* link;
    IPersistFile* file;
    WCHAR wide[LinkPathUnits];
    if (!OpenShellLink(linkPath, link, file, wide))
        return false;
    link->SetPath(target);
    link->SetDescription(description);
    bool saved = SUCCEEDED(file->Save(wide, TRUE));
    file->Release();
    link->Release();
    return saved;
}

bool LinkLeadsHere(const char* linkPath)
{
    IShellLinkA* link;
    IPersistFile* file;
    WCHAR wide[LinkPathUnits];
    char target[MAX_PATH];
    if (!OpenShellLink(linkPath, link, file, wide))
        return false;
    bool here = SUCCEEDED(file->Load(wide, STGM_READ)) &&
                link->GetPath(target, MAX_PATH, NULL, SLGP_RAWPATH) == S_OK && NamesThisInstallation(target);
    file->Release();
    link->Release();
    return here;
}

bool SpecialFolderPath(int csidl, char* path)
{
    LPITEMIDLIST list = NULL;
    if (FAILED(SHGetSpecialFolderLocation(NULL, csidl, &list)))
        return false;
    // A folder without a file-system path counts as a failed query: an
    // empty path would make the names below relative to the current folder.
    // On the NT family the path is asked in UTF-16 and taken only in its
    // exact ANSI form: a best fit may name another user's folder.
    WCHAR wide[MAX_PATH];
    bool ok = NtFamily() ? SHGetPathFromIDListW(list, wide) && ExactAnsiPath(wide, lstrlenW(wide), path)
                         : SHGetPathFromIDListA(list, path) && path[0] != '\0';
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
    if (!create)
        GiveBackFiles(path);
    else if (target && RecordFile(path, MadeLink))
        CreateShellLink(target, path, LinkDescription);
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

// The group's folder below the shell folder; false where it is unknown.
// (The probe's seam stands for a programs folder the user may not change.)
static bool GroupPath(int csidl, char* group)
{
    char parent[PathCapacity];
    return SpecialFolderPath(csidl, parent) && JoinPath(group, PathCapacity, parent, ProgramGroupFolder) &&
           !TEST_CHANGE_DENIED(group);
}

// The path of the group's item; false when its title, which may come from
// a translation, is not a plain file name (it must not decide where a file
// is written) or the path does not fit.
static bool GroupLinkPath(const char* group, int item, char* link)
{
    const char* title = GroupItems[item].titleId ? LoadMessage(GroupItems[item].titleId) : MainLinkTitle;
    return IsUsableLinkTitle(title) && JoinPath(link, PathCapacity, group, title) &&
           AppendText(link, PathCapacity, LinkExtension);
}

static void ApplyProgramGroup(int csidl, bool create, char* groupPath)
{
    char group[PathCapacity];
    if (!GroupPath(csidl, group))
        return;
    if (!create) {
        GiveBackFiles(group);
        return;
    }
    if (groupPath)
        CopyText(groupPath, PathCapacity, group);
    if (GetFileAttributesA(group) == INVALID_FILE_ATTRIBUTES && !RecordFile(group, MadeFolder))
        return;
    CreateDirectoryA(group, NULL);
    for (int item = 0; item < GroupItemCount; ++item) {
        char link[PathCapacity], target[PathCapacity];
        if (GroupLinkPath(group, item, link) && SiblingPath(target, GroupItems[item].targetName) &&
            RecordFile(link, MadeLink))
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

static void RemoveEarlierLink(const char* path)
{
    if (LinkLeadsHere(path))
        GuardedDeleteFile(path);
}

void RemoveEarlierShortcuts()
{
    static const int MainFolders[] = {CSIDL_DESKTOPDIRECTORY, CSIDL_STARTMENU};
    static const int GroupFolders[] = {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS};
    char folder[PathCapacity], link[PathCapacity];
    for (int csidl : MainFolders)
        if (SpecialFolderPath(csidl, folder) && JoinPath(link, sizeof link, folder, MainLinkFile))
            RemoveEarlierLink(link);
    for (int csidl : GroupFolders) {
        if (!GroupPath(csidl, folder))
            continue;
        for (int item = 0; item < GroupItemCount; ++item)
            if (GroupLinkPath(folder, item, link))
                RemoveEarlierLink(link);
        RemoveEmptyFolder(folder);
    }
}
