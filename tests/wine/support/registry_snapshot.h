// Registry values read, written, snapshotted and compared.
#pragma once
#include <windows.h>

#include <map>
#include <string>

namespace wt {

// Registry values below a key, all levels: "sub\\key" -> name -> (type, bytes).
struct RegValue {
    DWORD type;
    std::string data;
    bool operator==(const RegValue& o) const { return type == o.type && data == o.data; }
};
using RegSnapshot = std::map<std::string, std::map<std::string, RegValue>>;
// Keys are listed in lower case (the registry ignores case); a key without
// values is listed with an empty map.
RegSnapshot Snapshot(HKEY root, const std::string& path);
bool KeyExists(HKEY root, const std::string& path);
bool ReadValue(HKEY root, const std::string& path, const std::string& name, RegValue* out);
std::string ReadString(HKEY root, const std::string& path, const std::string& name);
bool SetString(HKEY root, const std::string& path, const std::string& name, const std::string& text);
bool SetDword(HKEY root, const std::string& path, const std::string& name, DWORD value);
void DeleteTree(HKEY root, const std::string& path);
// Differences between two snapshots, one line each, for failure messages.
std::string Diff(const RegSnapshot& before, const RegSnapshot& after);

}  // namespace wt
