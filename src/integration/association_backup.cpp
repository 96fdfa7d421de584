#include "integration/association_backup.h"

#include <windows.h>

#include "registry/registry.h"
#include "support/platform.h"
#include "support/text.h"

// The stored layout of the records that setups wrote before the ownership
// record (ownership.cpp), below the settings key
// (HKEY_CURRENT_USER\Software\Molvane), one key per taken-over key. They
// are read, to give back what an installation of that layout took, and
// deleted once given back; no setup writes them any more.
//
//   Setup\<name>                       the record of HKEY_CLASSES_ROOT\<name>
//     "Exist"     REG_DWORD  1 when the key existed, 0 when it did not
//     "Type"      REG_SZ     its default value as a text of at most 511
//                            characters; empty when absent or longer
//     "Content"   REG_SZ     its "Content Type" as a text, the same way
//     "ShellNew"  REG_SZ     "FileName" of its ShellNew key when not empty,
//                            else "*" when "NullFile" (at most 9 characters)
//                            was there, else empty
//     "Set"       REG_DWORD  the archive type's choice (options.cpp), not
//                            part of the record
//     "Layout"    REG_DWORD  2: the sub-keys below hold the whole previous
//                            state; written last, so a record cut short by a
//                            dying setup never passed for a whole one
//   Setup\<name>\Previous              the key's default value and its
//                                      "Content Type" as stored (type and
//                                      bytes); a value absent here was absent
//   Setup\<name>\Previous\ShellNew     every value of the key's ShellNew
//                                      sub-key as stored; the sub-key exists
//                                      here only when that one existed
//
// Archive extensions and ".rev" hold all of it; native volumes (.x00 to
// .x99) hold "Exist", "Layout" and "Previous" without "ShellNew", as the
// product never touches a volume's ShellNew key. Only "Layout" and the
// sub-keys are given back from; a record without "Layout" (one of a setup
// that recorded only the texts, or one cut short) holds too little.

namespace {

const DWORD WholeLayout = 2;
// The default value first: it is given back last.
enum { RecordedValueCount = 2 };
const char* const RecordedValues[RecordedValueCount] = {"", "Content Type"};

const char ShellNewKey[] = "ShellNew";

// "Setup\<name>\Previous" and "Setup\<name>\Previous\ShellNew".
struct RecordPaths {
    char previous[OwnedPathCapacity];
    char previousShellNew[OwnedPathCapacity];
};

bool ComposeRecordPaths(const OwnedKey& key, RecordPaths& paths)
{
    return JoinPath(paths.previous, OwnedPathCapacity, key.backup, "Previous") &&
           JoinPath(paths.previousShellNew, OwnedPathCapacity, paths.previous, ShellNewKey);
}

}  // namespace

bool ComposeOwnedKey(OwnedKey& key, const char* name, bool withShellNew)
{
    key.shellNew[0] = '\0';
    return CopyText(key.name, sizeof key.name, name) && JoinPath(key.backup, sizeof key.backup, "Setup", name) &&
           (!withShellNew || JoinPath(key.shellNew, sizeof key.shellNew, name, ShellNewKey));
}

static bool HasWholeBackup(const OwnedKey& key) { return ReadSettingsDword(key.backup, "Layout", 0) == WholeLayout; }

bool GiveBackWhole(const OwnedKey& key)
{
    if (!HasWholeBackup(key))
        return false;
    RecordPaths paths;
    if (!ComposeRecordPaths(key, paths))
        return true;
    // The default value, which says whose the key is, goes back last: a run
    // that dies on the way leaves the key the product's, and the next one
    // gives it back from the start (README.md: What a killed run leaves).
    if (key.shellNew[0]) {
        DeleteRegValues(HKEY_CLASSES_ROOT, key.shellNew);
        if (RegKeyExists(HKEY_CURRENT_USER, paths.previousShellNew))
            CopyRegValues(HKEY_CURRENT_USER, paths.previousShellNew, HKEY_CLASSES_ROOT, key.shellNew);
        else
            DeleteRegKeyIfEmpty(HKEY_CLASSES_ROOT, key.shellNew);
    }
    bool existed = ReadSettingsDword(key.backup, "Exist", 1) != 0;
    for (int i = RecordedValueCount - 1; i >= 0; --i) {
        RegValueData value;
        LONG status = ReadRegValue(HKEY_CURRENT_USER, paths.previous, RecordedValues[i], value);
        if (status == ERROR_SUCCESS)
            WriteRegValue(HKEY_CLASSES_ROOT, key.name, RecordedValues[i], value);
        else if (status == ERROR_FILE_NOT_FOUND && (existed || RecordedValues[i][0]))
            DeleteRegValue(HKEY_CLASSES_ROOT, key.name, RecordedValues[i]);
        else if (status == ERROR_FILE_NOT_FOUND)
            // A key the product made loses its default value together with
            // the key itself: a run dying between the two would leave an
            // empty key that no later run takes for the product's.
            DeleteRegKeyWithDefault(HKEY_CLASSES_ROOT, key.name);
    }
    return true;
}

bool HasEarlierRecord(const OwnedKey& key) { return ReadSettingsDword(key.backup, "Exist", 2) != 2; }

void ForgetEarlierRecord(const OwnedKey& key)
{
    static const char* const Values[] = {"Exist", "Type", "Content", "ShellNew", "Layout"};
    RecordPaths paths;
    if (ComposeRecordPaths(key, paths))
        DeleteRegKeyTree(HKEY_CURRENT_USER, paths.previous);
    for (const char* name : Values)
        DeleteRegValue(HKEY_CURRENT_USER, key.backup, name);
}
