// Registry values read, written, snapshotted and compared.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace wt {

// Registry values below a key, all levels: "sub\\key" -> name -> (type, bytes).
struct RegValue {
    DWORD type;
    std::string data;
    bool operator==(const RegValue& o) const { return type == o.type && data == o.data; }
};
using RegValues = std::map<std::string, RegValue>;  // by value name
using RegSnapshot = std::map<std::string, RegValues>;  // by key path
// Keys are listed in lower case (the registry ignores case); a key without
// values is listed with an empty map.
RegSnapshot Snapshot(HKEY root, const std::string& path);
bool KeyExists(HKEY root, const std::string& path);
bool ReadValue(HKEY root, const std::string& path, const std::string& name, RegValue* out);
std::string ReadString(HKEY root, const std::string& path, const std::string& name);
bool SetString(HKEY root, const std::string& path, const std::string& name, const std::string& text);
bool SetDword(HKEY root, const std::string& path, const std::string& name, DWORD value);
void DeleteTree(HKEY root, const std::string& path);
// One difference between two snapshots. A value of a key that came or went
// is listed after its key, marked withKey.
struct RegChange {
    enum Kind { AddedKey, RemovedKey, AddedValue, RemovedValue, ChangedValue } kind;
    std::string key;
    std::string name;             // values only
    const RegValue* before;       // null where absent; points into the snapshots
    const RegValue* after;
    size_t valueCount;            // keys only: the values the key holds
    bool withKey;                 // values only: of a key that came or went
};
// Every difference: keys and values of before that went or changed, then
// the keys that came.
std::vector<RegChange> Changes(const RegSnapshot& before, const RegSnapshot& after);
// The differences one line each, for failure messages.
std::string Diff(const RegSnapshot& before, const RegSnapshot& after);

}  // namespace wt
