#include "uninstall/entry_guard.h"

#include "support/text.h"
#include "uninstall/uninstall_list.h"

// Two platforms are met. Windows marks junctions, symbolic links and mount
// points with FILE_ATTRIBUTE_REPARSE_POINT, opens the link itself when asked
// with FILE_FLAG_OPEN_REPARSE_POINT, and DeleteFile and RemoveDirectory
// remove the link. Wine 8 shows a Unix symbolic link to a folder as 0x410
// (directory, reparse point) but one to a file as the file it leads to
// (0x20, no reparse point), and acts on what a link leads to in every call,
// FILE_FLAG_OPEN_REPARSE_POINT and deletion included: RemoveDirectory of a
// link to an empty folder removes that folder. So the attribute is checked
// where it shows, and where kernel32 can tell a handle's real path (Windows
// from Vista on, Wine whatever version it reports) that path is compared
// with where the entry's name puts it; a link is only removed through a
// handle whose real path is the link's own.

enum { FileDispositionInfoClass = 4 };

__attribute__((noinline)) static HANDLE OpenForQuery(const char* path, DWORD access, DWORD flags)
{
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | flags, NULL);
}

// The real path of what handle holds, in the ANSI code page; false when the
// system cannot tell or the path has characters the code page lacks.
static bool RealPathOf(const InstallationPlace& place, HANDLE handle, char* real)
{
    WCHAR wide[RealPathCapacity / 2];
    const DWORD count = sizeof wide / sizeof wide[0];
    DWORD n = place.finalPath(handle, wide, count, 0);
    if (n == 0 || n >= count)
        return false;
    BOOL lossy = FALSE;
    int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, real, RealPathCapacity, NULL, &lossy);
    return bytes > 0 && !lossy;
}

// The real path of a folder, reached through any link on the way.
static bool RealPathOfFolder(const InstallationPlace& place, const char* path, char* real)
{
    HANDLE handle = OpenForQuery(path, 0, 0);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    bool known = RealPathOf(place, handle, real);
    CloseHandle(handle);
    return known;
}

// Cuts real into its folder and returns its last name.
static char* SplitRealPath(char* real)
{
    char* name = NameInPath(real);
    if (name == real)
        return NULL;
    name[-1] = '\0';
    return name;
}

bool LocateInstallation(InstallationPlace& place, HANDLE list)
{
    place.real[0] = '\0';
    place.wayFolder[0] = '\0';
    place.wayInside = false;
    // Calls that exist from Vista on; null before.
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    place.finalPath = (FinalPathFn)(void*)GetProcAddress(kernel, "GetFinalPathNameByHandleW");
    place.setFileInformation = (SetFileInformationFn)(void*)GetProcAddress(kernel, "SetFileInformationByHandle");
    if (!place.finalPath)
        return true;
    // The folder itself may be reached through a link: where it leads is
    // where the uninstall works.
    char listReal[RealPathCapacity];
    if (!RealPathOfFolder(place, place.folder, place.real) || !RealPathOf(place, list, listReal) ||
        !SplitRealPath(listReal)) {
        place.real[0] = '\0';
        return true;
    }
    // Wine names a folder whose name ends in a blank without the blank;
    // that, like a list that is a link to another folder, stops here.
    return SamePath(listReal, place.real);
}

// base, a separator where it ends in none, and the first end bytes of entry.
static bool JoinPrefix(char* dst, size_t capacity, const char* base, const char* entry, size_t end)
{
    if (!CopyText(dst, capacity, base) || !AppendPathSeparatorBounded(dst, capacity))
        return false;
    size_t at = TextLength(dst);
    if (at + end >= capacity)
        return false;
    for (size_t i = 0; i < end; ++i)
        dst[at + i] = entry[i];
    dst[at + end] = '\0';
    return true;
}

// place.folder joined with the first end bytes of entry.
static bool PrefixPath(char* dst, const InstallationPlace& place, const char* entry, size_t end)
{
    return JoinPrefix(dst, PathCapacity, place.folder, entry, end);
}

// Whether the folder that the first end bytes of entry lead to really lies
// inside the installation folder; its real path in place.wayReal.
static bool WayFolderInside(InstallationPlace& place, const char* entry, size_t end)
{
    char way[PathCapacity];
    if (!PrefixPath(way, place, entry, end))
        return false;
    if (!TextEqual(way, place.wayFolder)) {
        CopyText(place.wayFolder, sizeof place.wayFolder, way);
        // Opened following links, so that one the attributes did not show
        // leads elsewhere.
        place.wayInside =
            RealPathOfFolder(place, way, place.wayReal) && PlaceOfPath(place.wayReal, place.real) != PathOutside;
    }
    return place.wayInside;
}

// The real path that the installation folder's real path and the first end
// bytes of entry make, word for word. An entry with empty or "." names on
// its way, or with forward slashes, makes no real path; its folder's own
// real path decides.
static bool NamedRealPath(const InstallationPlace& place, const char* entry, size_t end, char* named)
{
    return JoinPrefix(named, RealPathCapacity, place.real, entry, end);
}

// Whether real, the real path of a folder, is the folder that the first end
// bytes of entry name inside the installation folder.
static bool IsNamedFolder(InstallationPlace& place, const char* real, const char* entry, size_t end)
{
    if (end == 0)
        return SamePath(real, place.real);
    // Most folders really lie where their names say, word for word; for the
    // others (a short name, say) the folder's own real path decides.
    char named[RealPathCapacity];
    if (NamedRealPath(place, entry, end, named) && SamePath(real, named))
        return true;
    return WayFolderInside(place, entry, end) && SamePath(real, place.wayReal);
}

static bool HasWildcard(const char* name)
{
    for (const char* p = name; *p; p = NextChar(p))
        if (*p == '*' || *p == '?' || *p == '<' || *p == '>' || *p == '"')
            return true;
    return false;
}

// Whether handle, opened by the name own, really is own: the last name of
// own in the folder that the first folderEnd bytes of entry name.
static bool IsWhereNamed(InstallationPlace& place, HANDLE handle, const char* own, const char* entry,
                         size_t folderEnd)
{
    char real[RealPathCapacity];
    if (!RealPathOf(place, handle, real))
        return false;
    char* name = SplitRealPath(real);
    if (!name || !IsNamedFolder(place, real, entry, folderEnd))
        return false;
    if (SamePath(name, NameInPath(own)))
        return true;
    // Listed by its short name, or with a trailing dot that Windows drops.
    if (HasWildcard(own))
        return false;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(own, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return SamePath(name, found.cFileName);
}

EntryCheck CheckEntry(InstallationPlace& place, const char* entry, const char* path)
{
    // Set field by field: an initialiser list makes the compiler copy a
    // template from writable data, which costs the program a whole section.
    EntryCheck check;
    check.verdict = EntryRefused;
    check.attributes = INVALID_FILE_ATTRIBUTES;
    check.handle = INVALID_HANDLE_VALUE;
    char own[PathCapacity];
    EntryStep step;
    size_t from = 0, folderEnd = 0;
    DWORD attributes;
    for (;;) {
        // Nothing but "." names the installation folder itself.
        if (!NextEntryStep(entry, from, step))
            return check;
        // A folder on the way is always followed by a separator; the entry
        // itself is asked about without a trailing one, which would lead
        // through a link under Wine.
        if ((step.ambiguous && entry[step.end] != '\0') || !PrefixPath(own, place, entry, step.end))
            return check;
        attributes = GetFileAttributesA(own);
        if (attributes == INVALID_FILE_ATTRIBUTES || (!step.last && !(attributes & FILE_ATTRIBUTE_DIRECTORY))) {
            check.verdict = EntryMissing;
            return check;
        }
        if (step.last)
            break;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return check;
        folderEnd = from = step.end;
    }
    bool trailing = entry[step.end] != '\0';
    bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (place.real[0]) {
        HANDLE handle = OpenForQuery(own, link ? DELETE : 0, FILE_FLAG_OPEN_REPARSE_POINT);
        if (handle == INVALID_HANDLE_VALUE)
            return check;
        if (!IsWhereNamed(place, handle, own, entry, folderEnd)) {
            CloseHandle(handle);
            return check;
        }
        if (link) {
            check.verdict = EntryLink;
            check.attributes = attributes;
            check.handle = handle;
            return check;
        }
        CloseHandle(handle);
    } else if (link) {
        return check;
    }
    check.verdict = EntryPlain;
    check.attributes = trailing ? GetFileAttributesA(path) : attributes;
    return check;
}

bool RemoveLink(const InstallationPlace& place, HANDLE link)
{
    BOOLEAN remove = TRUE;
    BOOL removed = place.setFileInformation &&
                   place.setFileInformation(link, FileDispositionInfoClass, &remove, sizeof remove);
    CloseHandle(link);
    return removed != FALSE;
}
