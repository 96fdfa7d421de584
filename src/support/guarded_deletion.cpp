#include "support/guarded_deletion.h"

#include "support/test_hooks.h"
#include "support/text.h"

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
static bool RealPathOf(const DeletionBase& base, HANDLE handle, char* real)
{
    WCHAR wide[RealPathCapacity / 2];
    const DWORD count = sizeof wide / sizeof wide[0];
    DWORD n = base.finalPath(handle, wide, count, 0);
    if (n == 0 || n >= count)
        return false;
    BOOL lossy = FALSE;
    int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, real, RealPathCapacity, NULL, &lossy);
    return bytes > 0 && !lossy;
}

// The real path of a folder, reached through any link on the way.
static bool RealPathOfFolder(const DeletionBase& base, const char* path, char* real)
{
    HANDLE handle = OpenForQuery(path, 0, 0);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    bool known = RealPathOf(base, handle, real);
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

bool OpenDeletionBase(DeletionBase& base, const char* folder)
{
    base.folder[0] = '\0';
    base.real[0] = '\0';
    base.wayFolder[0] = '\0';
    base.wayInside = false;
    // Calls that exist from Vista on; null before.
    base.finalPath = (FinalPathFn)KernelExport("GetFinalPathNameByHandleW");
    base.setFileInformation = (SetFileInformationFn)KernelExport("SetFileInformationByHandle");
    base.usable = CopyText(base.folder, sizeof base.folder, folder) && folder[0] &&
                  AppendPathSeparatorBounded(base.folder, sizeof base.folder);
    // The folder itself may be reached through a link: where it leads is
    // where the deletions below it are confined to.
    if (base.usable && base.finalPath)
        base.usable = RealPathOfFolder(base, base.folder, base.real);
    return base.usable;
}

bool LiesInBase(const DeletionBase& base, HANDLE file)
{
    if (!base.finalPath)
        return true;
    // Wine names a folder whose name ends in a blank without the blank;
    // that, like a file that is a link to another folder, shows here.
    char real[RealPathCapacity];
    return RealPathOf(base, file, real) && SplitRealPath(real) && SamePath(real, base.real);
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

// base.folder joined with the first end bytes of entry.
static bool PrefixPath(char* dst, const DeletionBase& base, const char* entry, size_t end)
{
    return JoinPrefix(dst, PathCapacity, base.folder, entry, end);
}

// Whether the folder that the first end bytes of entry lead to really lies
// inside the installation folder; its real path in base.wayReal.
static bool WayFolderInside(DeletionBase& base, const char* entry, size_t end)
{
    char way[PathCapacity];
    if (!PrefixPath(way, base, entry, end))
        return false;
    if (!TextEqual(way, base.wayFolder)) {
        CopyText(base.wayFolder, sizeof base.wayFolder, way);
        // Opened following links, so that one the attributes did not show
        // leads elsewhere.
        base.wayInside =
            RealPathOfFolder(base, way, base.wayReal) && PlaceOfPath(base.wayReal, base.real) != PathOutside;
    }
    return base.wayInside;
}

// The real path that the installation folder's real path and the first end
// bytes of entry make, word for word. An entry with empty or "." names on
// its way, or with forward slashes, makes no real path; its folder's own
// real path decides.
static bool NamedRealPath(const DeletionBase& base, const char* entry, size_t end, char* named)
{
    return JoinPrefix(named, RealPathCapacity, base.real, entry, end);
}

// Whether real, the real path of a folder, is the folder that the first end
// bytes of entry name inside the installation folder.
static bool IsNamedFolder(DeletionBase& base, const char* real, const char* entry, size_t end)
{
    if (end == 0)
        return SamePath(real, base.real);
    // Most folders really lie where their names say, word for word; for the
    // others (a short name, say) the folder's own real path decides.
    char named[RealPathCapacity];
    if (NamedRealPath(base, entry, end, named) && SamePath(real, named))
        return true;
    return WayFolderInside(base, entry, end) && SamePath(real, base.wayReal);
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
static bool IsWhereNamed(DeletionBase& base, HANDLE handle, const char* own, const char* entry,
                         size_t folderEnd)
{
    char real[RealPathCapacity];
    if (!RealPathOf(base, handle, real))
        return false;
    char* name = SplitRealPath(real);
    if (!name || !IsNamedFolder(base, real, entry, folderEnd))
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

// A name the system reports missing, as against one it cannot tell about
// (a path too long for the ANSI calls, a folder that cannot be read).
static bool ReportedMissing()
{
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

EntryCheck CheckEntry(DeletionBase& base, const char* entry, const char* path)
{
    // Set field by field: an initialiser list makes the compiler copy a
    // template from writable data, which costs the program a whole section.
    EntryCheck check;
    check.verdict = EntryMissing;
    check.attributes = INVALID_FILE_ATTRIBUTES;
    check.handle = INVALID_HANDLE_VALUE;
    char own[PathCapacity];
    EntryStep step;
    size_t from = 0, folderEnd = 0;
    DWORD attributes;
    if (!base.usable)
        return check;
    for (;;) {
        // Nothing but "." names the base itself.
        if (!NextEntryStep(entry, from, step))
            return check;
        // A folder on the way is always followed by a separator; the entry
        // itself is asked about without a trailing one, which would lead
        // through a link under Wine.
        if ((step.ambiguous && entry[step.end] != '\0') || !PrefixPath(own, base, entry, step.end)) {
            check.verdict = EntryRefused;
            return check;
        }
        attributes = GetFileAttributesA(own);
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (!ReportedMissing())
                check.verdict = EntryRefused;
            return check;
        }
        if (!step.last && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return check;
        if (step.last)
            break;
        // What lies behind a link on the way is not the base's.
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return check;
        folderEnd = from = step.end;
    }
    check.verdict = EntryRefused;
    bool trailing = entry[step.end] != '\0';
    bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (base.real[0]) {
        HANDLE handle = OpenForQuery(own, link ? DELETE : 0, FILE_FLAG_OPEN_REPARSE_POINT);
        if (handle == INVALID_HANDLE_VALUE)
            return check;
        if (!IsWhereNamed(base, handle, own, entry, folderEnd)) {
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

static bool RemoveLink(const DeletionBase& base, HANDLE link)
{
    BOOLEAN remove = TRUE;
    BOOL removed = base.setFileInformation &&
                   base.setFileInformation(link, FileDispositionInfoClass, &remove, sizeof remove);
    CloseHandle(link);
    return removed != FALSE;
}

// The deletion of what check found at path; the only place that deletes.
static DeleteOutcome DeleteChecked(const DeletionBase& base, const EntryCheck& check, const char* path,
                                   DeleteKind kind)
{
    bool folder = (check.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    BOOL ok = FALSE;
    switch (check.verdict) {
    case EntryMissing:
        return NothingThere;
    case EntryRefused:
        return Kept;
    case EntryLink:
        if (folder && kind != ListedEntry) {
            CloseHandle(check.handle);
            return Kept;
        }
        ok = RemoveLink(base, check.handle);
        break;
    case EntryPlain:
        // Of the attributes only read-only keeps a file or folder from
        // going; without it there is nothing to clear.
        if ((check.attributes & FILE_ATTRIBUTE_READONLY) && kind != NamedFileAsItIs)
            SetFileAttributesA(path, 0);
        ok = (folder && kind == ListedEntry) ? RemoveDirectoryA(path) : DeleteFileA(path);
        break;
    }
    return ok ? Deleted : NotDeleted;
}

// What stays of something that was there is noted under place, if given.
static DeleteOutcome Noted(DeleteOutcome outcome, const char* path, const char* place)
{
    if (place && (outcome == Kept || outcome == NotDeleted))
        NoteLeftOver(path, place);
    return outcome;
}

enum { LongPathUnits = 4096 };

// Whether an entry too long to be joined in PathCapacity bytes names
// anything, asked in the wide calls' "\\?\" form, which takes long paths
// but reads every name literally: separators are made backslashes. The 95
// family has no such form and no such paths.
static bool LongEntryExists(const char* folder, const char* entry)
{
    typedef DWORD(WINAPI * AttributesW)(const WCHAR*);
    AttributesW attributes = NtFamily() ? (AttributesW)KernelExport("GetFileAttributesW") : NULL;
    if (!attributes || !IsDriveSeparator(folder[1]))
        return false;
    static WCHAR path[LongPathUnits];
    path[0] = path[1] = path[3] = '\\';
    path[2] = '?';
    int at = 4;
    int units = MultiByteToWideChar(CP_ACP, 0, folder, -1, path + at, LongPathUnits - at);
    if (units <= 0)
        return false;
    at += units - 1;
    units = MultiByteToWideChar(CP_ACP, 0, entry, -1, path + at, LongPathUnits - at);
    if (units <= 0)
        return false;
    for (WCHAR* p = path + at; *p; ++p)
        if (*p == '/')
            *p = '\\';
    return attributes(path) != INVALID_FILE_ATTRIBUTES;
}

DeleteOutcome GuardedDelete(DeletionBase& base, const char* entry, DeleteKind kind, const char* place)
{
    char path[PathCapacity];
    if (!ListEntryPath(path, sizeof path, base.folder, entry)) {
        // Too long to be joined, and so not deleted: what it names stays.
        if (!EntryStaysInside(entry) || !LongEntryExists(base.folder, entry))
            return NothingThere;
        return Noted(Kept, place, place);
    }
    EntryCheck check = CheckEntry(base, entry, path);
    if (kind == ListedEntry)
        TEST_FAULT_POINT();
    return Noted(DeleteChecked(base, check, path, kind), path, place);
}

DeleteOutcome GuardedDeleteFile(const char* path)
{
    char folder[PathCapacity], name[PathCapacity];
    if (!CopyText(folder, sizeof folder, path))
        return NothingThere;
    char* at = NameInPath(folder);
    if (at == folder || !CopyText(name, sizeof name, at))
        return NothingThere;
    *at = '\0';
    DeletionBase base;
    OpenDeletionBase(base, folder);
    return GuardedDelete(base, name, NamedFile);
}

// Folders below a program group are few and shallow; deeper ones stay.
enum { TreeDepth = 8 };

static void DeleteTreeAt(DeletionBase& base, char* entry, const char* place, int depth)
{
    char path[PathCapacity];
    if (!ListEntryPath(path, sizeof path, base.folder, entry))
        return;
    EntryCheck check = CheckEntry(base, entry, path);
    if (depth == 0 && check.verdict != EntryMissing)
        TEST_RECORD("DeleteTree", path);
    if (check.verdict == EntryPlain && (check.attributes & FILE_ATTRIBUTE_DIRECTORY) && depth < TreeDepth) {
        char pattern[PathCapacity];
        WIN32_FIND_DATAA found;
        HANDLE search = JoinPath(pattern, sizeof pattern, path, "*") ? FindFirstFileA(pattern, &found)
                                                                       : INVALID_HANDLE_VALUE;
        size_t end = TextLength(entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const char* name = found.cFileName;
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                    continue;
                if (JoinPath(entry, PathCapacity, entry, name))
                    DeleteTreeAt(base, entry, place, depth + 1);
                entry[end] = '\0';
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
    }
    Noted(DeleteChecked(base, check, path, ListedEntry), path, place);
}

void GuardedDeleteTree(DeletionBase& base, const char* entry, const char* place)
{
    char name[PathCapacity];
    if (CopyText(name, sizeof name, entry))
        DeleteTreeAt(base, name, place, 0);
}

static LeftOverRecord g_leftOvers;

void NoteLeftOver(const char* path, const char* place)
{
    LeftOverRecord& r = g_leftOvers;
    if (r.count != 0 && SamePath(path, r.first))
        return;
    if (r.count++ == 0)
        CopyText(r.first, sizeof r.first, path);
    for (unsigned i = 0; i < r.places; ++i)
        if (SamePath(place, r.place[i]))
            return;
    if (r.places < LeftOverPlaceCount && CopyText(r.place[r.places], PathCapacity, place))
        ++r.places;
}

const LeftOverRecord& LeftOvers() { return g_leftOvers; }
