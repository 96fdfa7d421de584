#include "uninstall/left_over.h"

#include "app/manual_deletion.h"
#include "support/platform.h"
#include "support/text.h"

static bool IdentityOf(HANDLE file, BY_HANDLE_FILE_INFORMATION& info)
{
    return GetFileInformationByHandle(file, &info) != FALSE;
}

static bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// Opened for no access at all, so that no other opener's sharing is in the
// way; the 95 family knows no delete sharing.
static bool IdentityOfPath(const char* path, BY_HANDLE_FILE_INFORMATION& info)
{
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (NtMajorVersion() ? FILE_SHARE_DELETE : 0);
    HANDLE file = CreateFileA(path, 0, share, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = IdentityOf(file, info);
    CloseHandle(file);
    return ok;
}

// False for an empty folder, and for one that cannot be looked into.
static bool HoldsAnything(const char* folder)
{
    char pattern[PathCapacity];
    if (!JoinPath(pattern, sizeof pattern, folder, "*"))
        return true;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern, &found);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool any = false;
    do {
        const char* name = found.cFileName;
        any = !(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')));
    } while (!any && FindNextFileA(find, &found));
    FindClose(find);
    return any;
}

void ReportLeftOver(HANDLE list, ListSource read, InstallationPlace& place, const char* executable)
{
    BY_HANDLE_FILE_INFORMATION own, listed;
    bool knowOwn = IdentityOfPath(executable, own);
    bool knowList = IdentityOf(list, listed);
    SetFilePointer(list, 0, NULL, FILE_BEGIN);
    ListReader reader;
    StartListReader(reader, read, list);
    char entry[ListLineCapacity];
    char first[PathCapacity];
    unsigned long left = 0;
    while (NextListEntry(reader, entry)) {
        char path[PathCapacity];
        if (!ListEntryPath(path, sizeof path, place.folder, entry))
            continue;
        EntryCheck check = CheckEntry(place, entry, path);
        if (check.verdict == EntryLink) {
            CloseHandle(check.handle);
        } else if (check.verdict != EntryPlain) {
            continue;
        } else if (check.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (HoldsAnything(path))
                continue;
        } else {
            BY_HANDLE_FILE_INFORMATION info;
            if (IdentityOfPath(path, info) &&
                ((knowOwn && SameIdentity(info, own)) || (knowList && SameIdentity(info, listed))))
                continue;
        }
        if (left++ == 0)
            CopyText(first, sizeof first, path);
    }
    if (left == 0)
        return;
    if (left > 1 && !InstallationFolderOf(executable, first, sizeof first))
        return;
    ShowManualDeletionMessage(first);
}
