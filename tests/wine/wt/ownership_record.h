// Where an installation's ownership record lies, as the tests read it: the
// key below HKEY_LOCAL_MACHINE (or the user's settings) named by the CRC-32
// of the installation folder in capitals, and the names of a value's entry.
#pragma once
#include <windows.h>

#include <stdio.h>
#include <string>

#include "support/crc32.h"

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
    return std::string("Software\\Molvane\\Installations\\") + id;
}

// The record's mirror of a key below HKEY_CLASSES_ROOT or HKEY_LOCAL_MACHINE.
inline std::string RecordMirror(const std::string& record, HKEY root, const std::string& key)
{
    return record + (root == HKEY_CLASSES_ROOT ? "\\Classes" : "\\Machine") + (key.empty() ? "" : "\\" + key);
}

// The entry's names for a value: 'R' (the stamp, present when whole), 'W'
// (what was written), 'P' (what was there before).
inline std::string EntryValue(char kind, const std::string& name) { return std::string(1, kind) + ":" + name; }

}  // namespace wt
