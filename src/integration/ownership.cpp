#include "integration/ownership.h"

#include <string.h>

#include "integration/shortcuts.h"
#include "registry/registry.h"
#include "support/crc32.h"
#include "support/guarded_deletion.h"
#include "support/platform.h"
#include "support/product_names.h"
#include "support/test_hooks.h"
#include "support/text.h"

// The stored layout. An installation's record lies below
// HKEY_LOCAL_MACHINE\Software\Molvane\Installations where that can be
// written, so that every account's uninstall finds it, else below the
// user's settings (HKEY_CURRENT_USER\Software\Molvane\Installations):
//
//   "Stamp"    REG_DWORD   the number of the last setup run, counted up
//                          by each
//   <id>                   the CRC-32 of the folder in capitals, 8 hex digits
//     "Folder"   REG_SZ    the installation folder, ending in a backslash;
//                          the record's first write, checked on every open
//     Classes\<key>        a key below HKEY_CLASSES_ROOT, by its own path
//     Machine\<key>        a key below HKEY_LOCAL_MACHINE
//       "Created"  REG_DWORD  1: the key did not exist and this
//                             installation made it
//       "R:<name>" REG_DWORD  the entry of the value <name> ("" the default
//                             value): the stamp of the run that recorded
//                             it, written after the halves below, so that
//                             an entry cut short is no entry
//       "W:<name>"            what this installation wrote, type and bytes;
//                             absent where it deleted the value
//       "P:<name>"            what was there before, type and bytes; absent
//                             where there was nothing
//     Files
//       "<path>"   REG_DWORD  a link (1) or a folder (2) it made
//
// Each entry is written before the write it describes (README.md: What a
// killed run leaves). A value goes back only while it holds exactly what
// the entry says was written, and no installation recorded later says it
// wrote that too; a key goes only once empty. Installations taking the
// same value in turn each record the one before: giving back an older one
// hands its previous owner to the newer one that took the value from it,
// and leaves the value to that one.

namespace {

const char InstallationsKey[] = "Installations";
const char StampValue[] = "Stamp";
const char FolderValue[] = "Folder";
const char CreatedValue[] = "Created";
const char FilesKey[] = "Files";
enum { IdLength = 8 };

struct Record {
    HKEY root;  // null while there is none
    char base[KeyPathCapacity];
    char id[IdLength + 1];
    DWORD stamp;
    bool others;  // another installation has a record beside this one
    char folder[PathCapacity];
    int folderLength;
};
Record g_record;

// The buffers of the values compared, too large for the stack of the
// recursion below.
RegValueData g_current, g_written, g_previous, g_other;

const HKEY RecordRoots[2] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER};

// "Installations" below the root: below the settings key's name in
// HKEY_LOCAL_MACHINE; the registry layer places a path of the user's below
// it by itself.
bool InstallationsPath(HKEY root, char* path)
{
    return root == HKEY_CURRENT_USER ? CopyText(path, KeyPathCapacity, InstallationsKey)
                                     : JoinPath(path, KeyPathCapacity, SettingsKeyName, InstallationsKey);
}

// The key below a record that mirrors the key of root.
bool MirrorPath(const char* record, HKEY root, const char* key, char* path)
{
    return JoinPath(path, KeyPathCapacity, record, root == HKEY_CLASSES_ROOT ? "Classes" : "Machine") &&
           (!key[0] || JoinPath(path, KeyPathCapacity, path, key));
}

// The record of the next installation beside this one, from index on, in
// the same place; false after the last.
bool NextOtherRecord(DWORD& index, char* record)
{
    char list[KeyPathCapacity], id[IdLength + 2];
    if (!g_record.others || !InstallationsPath(g_record.root, list))
        return false;
    while (RegSubKeyAt(g_record.root, list, index++, id, sizeof id))
        if (CompareNoCase(id, g_record.id) != 0 && JoinPath(record, KeyPathCapacity, list, id))
            return true;
    return false;
}

// The names of a value's entry: "R:<name>", and the same with another
// first letter for its halves.
struct EntryName {
    char text[ValueNameCapacity];
    bool Compose(const char* name)
    {
        text[1] = ':';
        return CopyText(text + 2, sizeof text - 2, name);
    }
    const char* Of(char kind)
    {
        text[0] = kind;
        return text;
    }
};

bool SameValue(LONG aStatus, const RegValueData& a, LONG bStatus, const RegValueData& b)
{
    if (aStatus != ERROR_SUCCESS || bStatus != ERROR_SUCCESS)
        return aStatus == ERROR_FILE_NOT_FOUND && bStatus == ERROR_FILE_NOT_FOUND;
    return a.type == b.type && a.size == b.size && memcmp(a.data, b.data, a.size) == 0;
}

// Sets the value to what data holds, or deletes it where status says there
// was none.
bool PutBack(HKEY root, const char* key, const char* name, LONG status, const RegValueData& data)
{
    if (status == ERROR_SUCCESS)
        return WriteRegValue(root, key, name, data);
    DeleteRegValue(root, key, name);
    return true;
}

// The key and each key above it that does not exist yet are recorded as
// made by this installation. The program's own key names are ASCII.
bool RecordMadeKeys(HKEY root, const char* key)
{
    if (RegKeyExists(root, key))
        return true;
    char prefix[KeyPathCapacity], mirror[KeyPathCapacity];
    if (!CopyText(prefix, sizeof prefix, key))
        return false;
    for (char* p = prefix;; ++p) {
        char c = *p;
        if (c != '\\' && c)
            continue;
        *p = '\0';
        if (!RegKeyExists(root, prefix) && !(MirrorPath(g_record.base, root, prefix, mirror) &&
                                             WriteRegDword(g_record.root, mirror, CreatedValue, 1)))
            return false;
        if (!c)
            return true;
        *p = c;
    }
}

// The value last read into g_current, with status now, is a text naming
// this installation's files.
__attribute__((noinline)) bool CurrentNamesThisInstallation(LONG now)
{
    // REG_SZ and REG_EXPAND_SZ, the two kinds of text that name a file.
    if (now != ERROR_SUCCESS || g_current.type - REG_SZ > REG_EXPAND_SZ - REG_SZ)
        return false;
    char text[PathCapacity];
    const char* narrow = (const char*)g_current.data;
    // The byte behind the value ends the text here and is put back as the
    // registry layer leaves it: it keeps a text without its terminator
    // written back as it was.
    g_current.data[g_current.size] = 0;
    if (NtFamily()) {
        text[WideCharToMultiByte(CP_ACP, 0, (LPCWSTR)narrow, (int)g_current.size / 2, text, sizeof text - 1, NULL,
                                 NULL)] = '\0';
        narrow = text;
    }
    bool names = NamesThisInstallation(narrow);
    g_current.data[g_current.size] = 0xFF;
    return names;
}

// The record says this installation wrote the key's default value, and
// another program has written it since. A give-back cut short after putting
// the default value back leaves nothing else of the key to give back: it
// goes last (GiveBackTree).
bool DefaultTakenSince(HKEY root, const char* key, const char* mirror)
{
    return ReadRegDword(g_record.root, mirror, "R:", 0) &&
           !SameValue(ReadRegValue(root, key, "", g_current), g_current,
                      ReadRegValue(g_record.root, mirror, "W:", g_written), g_written);
}

// One entry given back. In and below a key whose default value another
// program has taken since (retaken), the values are that program's to
// keep, whoever wrote the bytes they hold, but for those naming this
// installation's files. Given back again, as by a run after one cut short,
// an entry changes nothing more: the value holds what it held before.
void GiveBackEntry(HKEY root, const char* key, const char* mirror, EntryName& e, bool retaken)
{
    HKEY r = g_record.root;
    const char* name = e.text + 2;
    DWORD newest = ReadRegDword(r, mirror, e.Of('R'), 0);
    LONG written = ReadRegValue(r, mirror, e.Of('W'), g_written);
    LONG previous = ReadRegValue(r, mirror, e.Of('P'), g_previous);
    LONG now = RegKeyExists(root, key) ? ReadRegValue(root, key, name, g_current) : ERROR_PATH_NOT_FOUND;
    // Of the installations whose records say they wrote what the value
    // holds, the one recorded last holds it.
    char record[KeyPathCapacity], other[KeyPathCapacity], holder[KeyPathCapacity] = "";
    for (DWORD index = 0; NextOtherRecord(index, record);) {
        DWORD stamp;
        if (MirrorPath(record, root, key, other) && (stamp = ReadRegDword(r, other, e.Of('R'), 0)) > newest &&
            SameValue(now, g_current, ReadRegValue(r, other, e.Of('W'), g_other), g_other)) {
            newest = stamp;
            CopyText(holder, sizeof holder, other);
        }
    }
    // What was there goes back as it was, even a type name whose key its
    // program deleted since: the extension opens as an unknown type does
    // either way, and named it is that program's again the moment the
    // program is installed again, as a user reinstalling it expects.
    if (!holder[0]) {
        if (SameValue(now, g_current, written, g_written) &&
            (!retaken || CurrentNamesThisInstallation(now)))
            PutBack(root, key, name, previous, g_previous);
    } else if (SameValue(ReadRegValue(r, holder, e.Of('P'), g_other), g_other, written, g_written)) {
        // It took the value from this installation: it gets this one's
        // previous owner.
        PutBack(r, holder, e.text, previous, g_previous);
    }
}

// Gives back what the mirror holds for key and the keys below it, those
// first. Both paths are KeyPathCapacity buffers, as they were on return.
// The mirror stays, for GiveBackKey to delete whole.
void GiveBackTree(HKEY root, char* key, char* mirror, bool retaken)
{
    HKEY r = g_record.root;
    size_t keyLength = TextLength(key), mirrorLength = TextLength(mirror);
    bool below = retaken || DefaultTakenSince(root, key, mirror);
    EntryName entry;
    char* name = entry.text;
    for (DWORD index = 0; RegSubKeyAt(r, mirror, index++, name, SubKeyNameCapacity);) {
        if ((keyLength ? JoinPath(key, KeyPathCapacity, key, name) : CopyText(key, KeyPathCapacity, name)) &&
            JoinPath(mirror, KeyPathCapacity, mirror, name))
            GiveBackTree(root, key, mirror, below);
        key[keyLength] = mirror[mirrorLength] = '\0';
    }
    for (DWORD index = 0; RegValueNameAt(r, mirror, index++, name, sizeof entry.text);)
        if (name[0] == 'R' && name[1] == ':' && name[2])
            GiveBackEntry(root, key, mirror, entry, below);
    // The default value last: it says whose the key is.
    if (ReadRegDword(r, mirror, "R:", 0) && CopyText(name, sizeof entry.text, "R:"))
        GiveBackEntry(root, key, mirror, entry, below);
    if (ReadRegDword(r, mirror, CreatedValue, 0)) {
        DeleteRegKeyIfEmpty(root, key);
        // Kept for what another installation put there: the key is that
        // one's to remove once empty.
        char record[KeyPathCapacity], other[KeyPathCapacity];
        for (DWORD index = 0; RegKeyExists(root, key) && NextOtherRecord(index, record);)
            if (MirrorPath(record, root, key, other) && RegKeyExists(r, other))
                WriteRegDword(r, other, CreatedValue, 1);
    }
}

// path is below, or within it, or below is "".
// The text begins with the first n bytes of prefix, in any case.
bool BeginsWith(const char* text, const char* prefix, int n)
{
    return (int)TextLength(text) >= n &&
           CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text, n, prefix, n) == CSTR_EQUAL;
}

bool LiesWithin(const char* path, const char* below)
{
    int n = (int)TextLength(below);
    return !n || (BeginsWith(path, below, n) && (path[n] == '\\' || !path[n]));
}

}  // namespace

// Deletes what the installation made at path, as the guarded deletion
// allows it; what is there and stays is noted under place, if one is given.
static DeleteOutcome DeleteMade(const char* path, DeleteKind kind, const char* place)
{
    char parent[PathCapacity];
    DeletionBase base;
    const char* name = NameInPath(path);
    CopyText(parent, sizeof parent, path);
    parent[name - path] = '\0';
    // (The probe's seam stands for a folder the user may not change.)
    return !TEST_CHANGE_DENIED(path) && OpenDeletionBase(base, parent) ? GuardedDelete(base, name, kind, place) : Kept;
}

bool RemoveEmptyFolder(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
           DeleteMade(path, ListedEntry, nullptr) == Deleted;
}

bool OpenOwnership(bool create)
{
    Record& record = g_record;
    record.root = NULL;
    char upper[PathCapacity];
    // The executable's folder, ending in its backslash.
    if (!SiblingPath(record.folder, "")) {
        record.folder[0] = '\0';
        return false;
    }
    record.folderLength = (int)TextLength(record.folder);
    // Kernel32's mapping, as the setup without a window loads no user32.
    int length = LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, record.folder, record.folderLength, upper,
                              sizeof upper);
    uint32_t crc = Crc32(0, upper, (size_t)length);
    for (int i = 0; i < IdLength; ++i)
        record.id[i] = "0123456789ABCDEF"[(crc >> (28 - 4 * i)) & 15];
    record.id[IdLength] = '\0';
    // A record of this folder wherever it is; then a new one, first where
    // every account can read it.
    for (int pass = 0; pass < (create ? 2 : 1); ++pass)
        for (HKEY root : RecordRoots) {
            char list[KeyPathCapacity], folder[PathCapacity];
            if (!InstallationsPath(root, list) || !JoinPath(record.base, KeyPathCapacity, list, record.id))
                continue;
            bool mine = ReadRegString(root, record.base, FolderValue, folder, "", sizeof folder) &&
                        CompareNoCase(folder, record.folder) == 0;
            // A record of another folder under the same number keeps it, and
            // this one gets none there.
            if (!mine && !(pass && !RegKeyExists(root, record.base) && RegKeyWritable(root, list) &&
                           WriteRegString(root, record.base, FolderValue, record.folder)))
                continue;
            record.root = root;
            record.stamp = ReadRegDword(root, list, StampValue, 0) + 1;
            DWORD index = 0;
            record.others = true;
            record.others = NextOtherRecord(index, upper);
            return !create || WriteRegDword(root, list, StampValue, record.stamp);
        }
    return false;
}

// The record, opened on first use by a step run on its own.
static HKEY Opened(bool create) { return g_record.root || OpenOwnership(create) ? g_record.root : NULL; }

// Any record of another folder, in either place.
static bool OtherInstallationRecorded()
{
    for (HKEY root : RecordRoots) {
        char list[KeyPathCapacity], id[IdLength + 2];
        for (DWORD index = 0; InstallationsPath(root, list) && RegSubKeyAt(root, list, index, id, sizeof id); ++index)
            if (root != g_record.root || CompareNoCase(id, g_record.id) != 0)
                return true;
    }
    return false;
}

int UninstallEntryOwner()
{
    char command[PathCapacity];
    if (!ReadRegString(HKEY_LOCAL_MACHINE, UninstallEntryKey, "UninstallString", command, "", sizeof command))
        return 0;
    return NamesThisInstallation(command) ? 1 : -1;
}

bool IntegrationLeft()
{
    return g_record.root || (RegKeyExists(HKEY_CURRENT_USER, "") && !OtherInstallationRecorded()) ||
           UninstallEntryOwner() > 0;
}

bool TakeValue(HKEY root, const char* key, const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY r = Opened(true);
    char mirror[KeyPathCapacity];
    EntryName e;
    if (!r || !MirrorPath(g_record.base, root, key, mirror) || !e.Compose(name))
        return false;
    LONG now = ReadRegValue(root, key, name, g_current);
    bool recorded = ReadRegDword(r, mirror, e.Of('R'), 0) != 0;
    bool fresh = !recorded || !SameValue(now, g_current, ReadRegValue(r, mirror, e.Of('W'), g_written), g_written);
    // The value holds what this installation wrote and is to hold: the
    // entry and the value stay as they are.
    if (!fresh && (data ? ValueHoldsWritten(g_current, type, data, size) : now == ERROR_FILE_NOT_FOUND))
        return true;
    if (fresh) {
        // What is there is another program's, or nothing. A value larger
        // than a record holds is left as it is. Nothing taken from nothing
        // needs no entry, unless another installation could hold it.
        if (now == ERROR_MORE_DATA)
            return false;
        if (!data && now == ERROR_FILE_NOT_FOUND && !recorded && !g_record.others)
            return true;
        // A value there has its key; a whole entry goes before it is
        // written again.
        if (now != ERROR_SUCCESS && !RecordMadeKeys(root, key))
            return false;
        if (recorded)
            DeleteRegValue(r, mirror, e.Of('R'));
        // A text naming this installation's files is its own, left by a
        // record that is gone: nobody's to give back.
        if (!PutBack(r, mirror, e.Of('P'), CurrentNamesThisInstallation(now) ? ERROR_FILE_NOT_FOUND : now, g_current))
            return false;
    }
    if (data) {
        if (!WriteRegData(r, mirror, e.Of('W'), type, data, size))
            return false;
    } else {
        DeleteRegValue(r, mirror, e.Of('W'));
    }
    if (fresh && !WriteRegDword(r, mirror, e.Of('R'), g_record.stamp))
        return false;
    if (data)
        return WriteRegData(root, key, name, type, data, size);
    DeleteRegValue(root, key, name);
    return true;
}

bool TakeString(HKEY root, const char* key, const char* name, const char* text)
{
    return TakeValue(root, key, name, REG_SZ, text, (DWORD)TextLength(text) + 1);
}

void TakeAwayValues(HKEY root, const char* key)
{
    char name[ValueNameCapacity], again[ValueNameCapacity];
    // A name the narrow calls cannot give whole is passed by, and its
    // value stays.
    for (DWORD index = 0; RegValueNameAt(root, key, index, name, sizeof name);)
        if (!TakeValue(root, key, name, REG_NONE, NULL, 0) ||
            (RegValueNameAt(root, key, index, again, sizeof again) && strcmp(again, name) == 0))
            ++index;
    // What another installation took away is gone already, but its record
    // holds the previous owner: this one takes it away too, recorded, and
    // so holds it after that one (GiveBackEntry hands the owner on).
    char record[KeyPathCapacity], other[KeyPathCapacity];
    for (DWORD i = 0; Opened(true) && NextOtherRecord(i, record);)
        for (DWORD index = 0; MirrorPath(record, root, key, other) &&
                              RegValueNameAt(g_record.root, other, index, name, sizeof name);
             ++index)
            if (name[0] == 'R' && name[1] == ':')
                TakeValue(root, key, name + 2, REG_NONE, NULL, 0);
}

void GiveBackKey(HKEY root, const char* key)
{
    char path[KeyPathCapacity], mirror[KeyPathCapacity];
    if (!Opened(false) || !CopyText(path, sizeof path, key) || !MirrorPath(g_record.base, root, key, mirror) ||
        !RegKeyExists(g_record.root, mirror))
        return;
    GiveBackTree(root, path, mirror, false);
    // The entries go once all is given back: a run cut short before gives
    // them back again, which changes nothing (README.md: What a killed run
    // leaves).
    DeleteRegKeyTree(g_record.root, mirror);
}

static bool FilesPath(const char* record, char* path) { return JoinPath(path, KeyPathCapacity, record, FilesKey); }

void ForgetIfTakenSince(HKEY root, const char* key)
{
    char mirror[KeyPathCapacity];
    if (Opened(false) && MirrorPath(g_record.base, root, key, mirror) && DefaultTakenSince(root, key, mirror))
        DeleteRegKeyTree(g_record.root, mirror);
}

bool RecordFile(const char* path, MadeFile kind)
{
    char files[KeyPathCapacity];
    return Opened(true) && FilesPath(g_record.base, files) && WriteRegDword(g_record.root, files, path, kind);
}

void GiveBackFiles(const char* below)
{
    HKEY r = Opened(false);
    char files[KeyPathCapacity], path[PathCapacity];
    if (!r || !FilesPath(g_record.base, files))
        return;
    // The links first, then the folders they lay in.
    for (DWORD kind = MadeLink; kind <= MadeFolder; ++kind)
        for (DWORD index = 0; RegValueNameAt(r, files, index, path, sizeof path);) {
            if (ReadRegDword(r, files, path, 0) != kind || !LiesWithin(path, below)) {
                ++index;
                continue;
            }
            // A link that leads elsewhere now is another's, and stays unnamed.
            if (kind == MadeLink && LinkLeadsHere(path))
                DeleteMade(path, NamedFile, path);
            if (kind == MadeFolder && !RemoveEmptyFolder(path)) {
                // Another installation's links keep it: the folder is that
                // one's to remove once empty.
                char record[KeyPathCapacity], other[KeyPathCapacity];
                for (DWORD i = 0; NextOtherRecord(i, record);)
                    if (FilesPath(record, other) && RegKeyExists(r, other))
                        WriteRegDword(r, other, path, MadeFolder);
            }
            // An entry the record cannot lose (a user who may not change
            // it) is passed by, as is everything it would have done.
            DeleteRegValue(r, files, path);
            if (ReadRegDword(r, files, path, 0))
                ++index;
        }
}

bool ValueNamesThisInstallation(HKEY root, const char* key, const char* name)
{
    char text[PathCapacity];
    return ReadRegString(root, key, name, text, "", sizeof text) && NamesThisInstallation(text);
}

bool NamesThisInstallation(const char* text)
{
    text += *text == '"';
    return g_record.folder[0] && BeginsWith(text, g_record.folder, g_record.folderLength);
}

void DeleteOwnership()
{
    if (!OtherInstallationRecorded())
        DeleteRegKeyTree(HKEY_CURRENT_USER, "");
    HKEY r = g_record.root;
    char list[KeyPathCapacity];
    if (!r || !InstallationsPath(r, list))
        return;
    DeleteRegKeyTree(r, g_record.base);
    // The count of runs goes with the last record.
    if (!RegKeyHasSubKeys(r, list))
        DeleteRegKeyTree(r, list);
    DeleteRegKeyIfEmpty(HKEY_LOCAL_MACHINE, SettingsKeyName);
    g_record.root = NULL;
}
