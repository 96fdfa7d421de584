// Where an installation's ownership record lies, as the tests read it: the
// key below HKEY_LOCAL_MACHINE (or the user's settings) named by the CRC-32
// of the installation folder in capitals, and the names of a value's entry.
#pragma once
#include <windows.h>

#include <stdio.h>
#include <optional>
#include <string>

#include "support/crc32.h"
#include "support/product_names.h"
#include "wine/wt/registry_snapshot.h"

namespace wt {

// The record's key below HKEY_LOCAL_MACHINE for the folder (with or
// without its final backslash).
inline std::string OwnershipRecordKey(std::string folder)
{
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    char upper[1024];
    int n = LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, folder.c_str(), (int)folder.size(), upper,
                         sizeof upper);
    char id[9];
    snprintf(id, sizeof id, "%08X", (unsigned)Crc32(0, upper, (size_t)n));
    return std::string(SettingsKeyName) + "\\Installations\\" + id;
}

// The record's mirror of a key below HKEY_CLASSES_ROOT or HKEY_LOCAL_MACHINE.
inline std::string RecordMirror(const std::string& record, HKEY root, const std::string& key)
{
    return record + (root == HKEY_CLASSES_ROOT ? "\\Classes" : "\\Machine") + (key.empty() ? "" : "\\" + key);
}

// The entry's names for a value: 'R' (the stamp, present when whole), 'W'
// (what was written), 'P' (what was there before).
inline std::string EntryValue(char kind, const std::string& name) { return std::string(1, kind) + ":" + name; }

// Every installation's record in either place, and the count of runs.
inline void DeleteOwnershipRecords()
{
    DeleteTree(HKEY_LOCAL_MACHINE, SettingsKeyName);
    DeleteTree(HKEY_CURRENT_USER, std::string(SettingsKeyName) + "\\Installations");
}

// A value's entry below HKEY_LOCAL_MACHINE; stamp 0 where there is none
// (its halves alone describe no write).
struct RecordEntry {
    DWORD stamp = 0;
    std::optional<RegValue> written, previous;
};
inline RecordEntry ReadEntry(const std::string& mirror, const std::string& name)
{
    RecordEntry entry;
    RegValue v;
    if (ReadValue(HKEY_LOCAL_MACHINE, mirror, EntryValue('R', name), &v) && v.type == REG_DWORD && v.data.size() == 4)
        entry.stamp = *(const DWORD*)v.data.data();
    if (ReadValue(HKEY_LOCAL_MACHINE, mirror, EntryValue('W', name), &v))
        entry.written = v;
    if (ReadValue(HKEY_LOCAL_MACHINE, mirror, EntryValue('P', name), &v))
        entry.previous = v;
    return entry;
}

// What the previous owner held, as a whole entry records it; nullopt where
// the entry says nothing was there, or there is no entry.
inline std::optional<RegValue> RecordedPrevious(const std::string& mirror, const std::string& name)
{
    RecordEntry entry = ReadEntry(mirror, name);
    return entry.stamp ? entry.previous : std::nullopt;
}

inline RegValue RecordDword(DWORD v) { return RegValue{REG_DWORD, std::string((const char*)&v, 4)}; }

// Adds to record (a snapshot below HKEY_LOCAL_MACHINE, keys in lower case)
// what a setup run with that stamp writes into the record at recordKey for
// the changes below root from before to after: an entry for every value it
// wrote or deleted, with what was there before, and the mark of every key
// it made.
inline void AddRecordOf(RegSnapshot& record, const std::string& recordKey, HKEY root, const RegSnapshot& before,
                        const RegSnapshot& after, DWORD stamp)
{
    auto mirror = [&](const std::string& key) {
        std::string m = RecordMirror(recordKey, root, key);
        CharLowerBuffA(&m[0], (DWORD)m.size());
        for (size_t at = m.find('\\', recordKey.size() + 1); at != std::string::npos; at = m.find('\\', at + 1))
            record[m.substr(0, at)];
        return &record[m];
    };
    for (const RegChange& c : Changes(before, after)) {
        if (c.kind == RegChange::AddedKey) {
            (*mirror(c.key))["Created"] = RecordDword(1);
        } else if (c.kind != RegChange::RemovedKey) {
            RegValues& entry = *mirror(c.key);
            if (c.before)
                entry[EntryValue('P', c.name)] = *c.before;
            if (c.after)
                entry[EntryValue('W', c.name)] = *c.after;
            entry[EntryValue('R', c.name)] = RecordDword(stamp);
        }
    }
}

}  // namespace wt
