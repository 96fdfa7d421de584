#include "uninstall/left_over.h"

#include "support/text.h"
#include "uninstall/manual_deletion.h"
#include "uninstall/uninstall_list.h"

__attribute__((noinline)) static bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// Opened for no access at all, so that no other opener's sharing is in the
// way; the 95 family knows no delete sharing.
static bool IdentityOfPath(const char* path, BY_HANDLE_FILE_INFORMATION& info)
{
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (NtFamily() ? FILE_SHARE_DELETE : 0);
    HANDLE file = CreateFileA(path, 0, share, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = GetFileInformationByHandle(file, &info) != FALSE;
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

LeftOverReport::LeftOverReport(HANDLE list, const char* executable)
{
    // The executable and the list may be listed by names of their own
    // (short ones, other case); they are known by what they are.
    knowOwn_ = IdentityOfPath(executable, own_);
    knowList_ = GetFileInformationByHandle(list, &list_) != FALSE;
    if (!InstallationFolderOf(executable, folder_, sizeof folder_))
        folder_[0] = '\0';
}

void LeftOverReport::Consider(DeletionBase& base, const char* entry)
{
    char path[PathCapacity];
    if (!entry[0] || !ListEntryPath(path, sizeof path, base.folder, entry)) {
        // A damaged line, or an entry too long to be joined and found by the
        // passes (which keep such an entry only when it names something):
        // what it stands for stays, in the folder.
        if (!entry[0] || EntryStaysInside(entry))
            NoteLeftOver(folder_, folder_);
        return;
    }
    EntryCheck check = CheckEntry(base, entry, path);
    if (check.verdict == EntryLink) {
        CloseHandle(check.handle);
    } else if (check.verdict == EntryMissing) {
        return;
    } else if (check.verdict == EntryRefused) {
        // Refused, and so never tried: it stays.
    } else if (check.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (HoldsAnything(path))
            return;
    } else {
        BY_HANDLE_FILE_INFORMATION info;
        if (IdentityOfPath(path, info) &&
            ((knowOwn_ && SameIdentity(info, own_)) || (knowList_ && SameIdentity(info, list_))))
            return;
    }
    NoteLeftOver(path, folder_);
}

void LeftOverReport::Show() const
{
    const LeftOverRecord& left = LeftOvers();
    if (left.count == 0)
        return;
    if (left.count == 1) {
        ShowManualDeletionMessage(left.first);
        return;
    }
    // The places, a line each.
    char places[LeftOverPlaceCount * PathCapacity];
    places[0] = '\0';
    for (unsigned i = 0; i < left.places; ++i)
        if ((i && !AppendText(places, sizeof places, "\n")) || !AppendText(places, sizeof places, left.place[i]))
            break;
    ShowManualDeletionMessage(places);
}
