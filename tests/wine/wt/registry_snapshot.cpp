/*
 * Reads, writes and deletes registry values, and compares whole subtrees. Snapshot walks a key
 * through SnapshotInto into a map from lower-case key path to values; Changes compares two such
 * maps and yields a list of differences, which Diff turns into text. The list points into the two
 * snapshots instead of copying values, so both must outlive it and stay unmodified. Failures to
 * open or read are reported as false, as "<missing>" or by leaving the entry out, without an error
 * code.
 */
#include "wine/wt/registry_snapshot.h"

#include <stdio.h>

namespace wt {

bool KeyExists(HKEY root, const std::string& path)
{
    HKEY key;
    // False means that the key could not be opened for reading, which covers a refused access as
    // well as an absent key.
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool ReadValue(HKEY root, const std::string& path, const std::string& name, RegValue* out)
{
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    // The first call, without a buffer, asks for the size only; the second fetches the bytes. If
    // the key or the value is absent, *out is left untouched.
    LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
        out->data.assign(size, '\0');
        rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, (BYTE*)&out->data[0], &size);
        out->data.resize(size);
        out->type = type;
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

std::string ReadString(HKEY root, const std::string& path, const std::string& name)
{
    RegValue v;
    if (!ReadValue(root, path, name, &v))
        return "<missing>";
    std::string s = v.data;
    // Stored strings usually include their terminator: the four bytes "abc\0" become "abc". A
    // value that exists but is empty gives "", which differs from "<missing>". The type is not
    // looked at.
    while (!s.empty() && s.back() == '\0')
        s.pop_back();
    return s;
}

bool SetString(HKEY root, const std::string& path, const std::string& name, const std::string& text)
{
    HKEY key;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The size counts the terminating NUL, which REG_SZ data is expected to include.
    LONG rc = RegSetValueExA(key, name.c_str(), 0, REG_SZ, (const BYTE*)text.c_str(), (DWORD)text.size() + 1);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

bool SetDword(HKEY root, const std::string& path, const std::string& name, DWORD value)
{
    HKEY key;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    LONG rc = RegSetValueExA(key, name.c_str(), 0, REG_DWORD, (const BYTE*)&value, 4);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

void DeleteTree(HKEY root, const std::string& path)
{
    HKEY key;
    // RegDeleteKeyA refuses a key that has sub-keys, so these go first, depth first, and the key
    // itself last.
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | KEY_WRITE, &key) == ERROR_SUCCESS) {
        char name[512];
        // A sub-key that stays (its name is one the ANSI code page cannot
        // hold, or it refuses) is passed over, not tried again forever.
        for (DWORD i = 0;;) {
            // RegEnumKeyExA overwrites n with the length of the name, so it is set back to the
            // full capacity on each pass.
            DWORD n = sizeof name;
            if (RegEnumKeyExA(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            DeleteTree(key, name);
            // Deleting a sub-key moves the later ones down, so i advances only past one that
            // stayed. With a, b, c where b refuses: a goes at 0, b is then at 0 and stays, i
            // becomes 1, c goes at 1, and the next call finds nothing.
            if (KeyExists(key, name))
                ++i;
        }
        RegCloseKey(key);
    }
    RegDeleteKeyA(root, path.c_str());
}

static std::string Lower(std::string s)
{
    CharLowerBuffA(&s[0], (DWORD)s.size());
    return s;
}

static void SnapshotInto(HKEY key, const std::string& path, RegSnapshot& out)
{
    // Indexing creates the entry even when the loop below finds no values; this is how an empty
    // key gets into the snapshot. Only the path is lowered, value names keep their case.
    auto& values = out[Lower(path)];
    for (DWORD i = 0;; ++i) {
        char name[16384];
        DWORD nameSize = sizeof name, type = 0, size = 0;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        std::string data(size, '\0');
        // The first call left the length of the name here; the second needs the buffer's capacity
        // again.
        nameSize = sizeof name;
        RegEnumValueA(key, i, name, &nameSize, nullptr, &type, (BYTE*)&data[0], &size);
        data.resize(size);
        values[std::string(name, nameSize)] = RegValue{type, data};
    }
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD n = sizeof name;
        if (RegEnumKeyExA(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY sub;
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            // The check for an empty path avoids a leading backslash when the snapshot starts at
            // the root itself. A sub-key that cannot be opened is left out with everything below
            // it.
            SnapshotInto(sub, path.empty() ? std::string(name) : path + "\\" + name, out);
            RegCloseKey(sub);
        }
    }
}

RegSnapshot Snapshot(HKEY root, const std::string& path)
{
    RegSnapshot out;
    HKEY key;
    // Paths in the result begin with the given path, not relative to it: a snapshot of ".zip"
    // lists ".zip" and ".zip\\shellnew". An absent key gives an empty map, an existing empty key a
    // map with one entry.
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        SnapshotInto(key, path, out);
        RegCloseKey(key);
    }
    return out;
}

static std::string Show(const RegValue& v)
{
    char head[32];
    snprintf(head, sizeof head, "type %lu: ", (unsigned long)v.type);
    std::string s = head;
    // Bytes outside printable ASCII become hex, so terminators and binary data show: a REG_SZ
    // (type 1) holding "A" reads "type 1: A\x00". Taking them as unsigned keeps 0xE9 as \xe9
    // instead of a sign-extended number.
    for (unsigned char c : v.data) {
        if (c >= 32 && c < 127) {
            s.push_back((char)c);
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            s += hex;
        }
    }
    return s;
}

std::vector<RegChange> Changes(const RegSnapshot& before, const RegSnapshot& after)
{
    std::vector<RegChange> out;
    for (auto& [key, values] : before) {
        auto it = after.find(key);
        if (it == after.end()) {
            // A key with two values that went yields three entries: the key with valueCount 2,
            // then both values with withKey set.
            out.push_back(RegChange{RegChange::RemovedKey, key, "", nullptr, nullptr, values.size(), false});
            for (auto& [name, value] : values)
                out.push_back(RegChange{RegChange::RemovedValue, key, name, &value, nullptr, 0, true});
            continue;
        }
        for (auto& [name, value] : values) {
            auto v = it->second.find(name);
            // Equality covers type and bytes, so the same text stored as REG_SZ before and
            // REG_EXPAND_SZ after counts as changed.
            if (v == it->second.end())
                out.push_back(RegChange{RegChange::RemovedValue, key, name, &value, nullptr, 0, false});
            else if (!(v->second == value))
                out.push_back(RegChange{RegChange::ChangedValue, key, name, &value, &v->second, 0, false});
        }
        // Names only in after, for a key present in both; keys new in after are left to the last
        // loop.
        for (auto& [name, value] : it->second)
            if (!values.count(name))
                out.push_back(RegChange{RegChange::AddedValue, key, name, nullptr, &value, 0, false});
    }
    for (auto& [key, values] : after)
        if (!before.count(key)) {
            out.push_back(RegChange{RegChange::AddedKey, key, "", nullptr, nullptr, values.size(), false});
            for (auto& [name, value] : values)
                out.push_back(RegChange{RegChange::AddedValue, key, name, nullptr, &value, 0, true});
        }
    return out;
}

std::string Diff(const RegSnapshot& before, const RegSnapshot& after)
{
    std::string out;
    for (const RegChange& c : Changes(before, after)) {
        // The brackets hold the value's name, so a key's default value shows as "[]".
        std::string value = c.key + " [" + c.name + "] ";
        switch (c.kind) {
        case RegChange::RemovedKey:
            out += "- key " + c.key + "\n";
            break;
        case RegChange::AddedKey:
            out += "+ key " + c.key + "\n";
            break;
        case RegChange::RemovedValue:
            // A key that went is one line.
            if (!c.withKey)
                out += "- " + value + Show(*c.before) + "\n";
            break;
        case RegChange::ChangedValue:
            // Both pointers are set for a changed value; a removed one has only before and an
            // added one only after, so each case may use only its own.
            out += "~ " + value + Show(*c.before) + " -> " + Show(*c.after) + "\n";
            break;
        case RegChange::AddedValue:
            out += "+ " + value + Show(*c.after) + "\n";
            break;
        }
    }
    return out;
}

}  // namespace wt
