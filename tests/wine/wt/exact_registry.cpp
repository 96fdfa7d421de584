#include "wine/wt/exact_registry.h"

#include <vector>

#include "wine/wt/files.h"
#include "wine/wt/windows_version.h"

namespace wt {

namespace {

std::wstring FromUtf8(const std::string& utf8) { return Widen(utf8, CP_UTF8); }
std::string ToUtf8(const std::wstring& wide) { return Narrow(wide, CP_UTF8); }
// A UTF-8 name as the narrow calls of the 95 family take it.
std::string Ansi(const std::string& utf8) { return Narrow(FromUtf8(utf8), CP_ACP); }

std::string Bytes(const std::wstring& wide) { return std::string((const char*)wide.data(), wide.size() * 2); }

bool IsString(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

LONG Open(HKEY root, const std::string& path, REGSAM access, HKEY* key)
{
    if (NtFamily())
        return RegOpenKeyExW(root, FromUtf8(path).c_str(), 0, access, key);
    return RegOpenKeyExA(root, Ansi(path).c_str(), 0, access, key);
}

LONG Create(HKEY root, const std::string& path, HKEY* key)
{
    if (NtFamily())
        return RegCreateKeyExW(root, FromUtf8(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key, nullptr);
    return RegCreateKeyExA(root, Ansi(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key, nullptr);
}

// The sub-key names of an open key, in UTF-8.
std::vector<std::string> SubKeys(HKEY key)
{
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        if (NtFamily()) {
            WCHAR name[512];
            DWORD n = 512;
            if (RegEnumKeyExW(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.push_back(ToUtf8(std::wstring(name, n)));
        } else {
            char name[512];
            DWORD n = sizeof name;
            if (RegEnumKeyExA(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.push_back(Utf8FromAnsi(std::string(name, n)));
        }
    }
    return names;
}

// A value fetched whole by a query(type, data, size) call: asked for its
// size first, then read with room for the terminator that the call adds to
// a text without one (which is then not part of the value).
template <class Query> bool Fetch(Query query, RegValue& out)
{
    DWORD type = 0, size = 0;
    if (query(&type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    std::string data(size + 2, '\0');
    DWORD room = (DWORD)data.size();
    if (query(&type, (BYTE*)&data[0], &room) != ERROR_SUCCESS)
        return false;
    data.resize(room);
    out = RegValue{type, data};
    return true;
}

// The value at index, its name in UTF-8; false after the last.
bool EnumValue(HKEY key, DWORD index, std::string& name, RegValue& value)
{
    if (NtFamily()) {
        std::vector<WCHAR> buffer(16384);
        DWORD n = 0;
        bool ok = Fetch(
            [&](DWORD* type, BYTE* data, DWORD* size) {
                n = (DWORD)buffer.size();
                return RegEnumValueW(key, index, buffer.data(), &n, nullptr, type, data, size);
            },
            value);
        name = ToUtf8(std::wstring(buffer.data(), n));
        return ok;
    }
    std::vector<char> buffer(16384);
    DWORD n = 0;
    bool ok = Fetch(
        [&](DWORD* type, BYTE* data, DWORD* size) {
            n = (DWORD)buffer.size();
            return RegEnumValueA(key, index, buffer.data(), &n, nullptr, type, data, size);
        },
        value);
    name = Utf8FromAnsi(std::string(buffer.data(), n));
    return ok;
}

std::string Lower(const std::string& utf8)
{
    std::wstring wide = FromUtf8(utf8);
    if (!wide.empty())
        CharLowerBuffW(&wide[0], (DWORD)wide.size());
    return ToUtf8(wide);
}

void SnapshotInto(HKEY key, const std::string& path, RegSnapshot& out)
{
    auto& values = out[Lower(path)];
    std::string name;
    RegValue value;
    for (DWORD i = 0; EnumValue(key, i, name, value); ++i)
        values[name] = value;
    for (const std::string& sub : SubKeys(key)) {
        HKEY child;
        if (Open(key, sub, KEY_READ, &child) == ERROR_SUCCESS) {
            SnapshotInto(child, path.empty() ? sub : path + "\\" + sub, out);
            RegCloseKey(child);
        }
    }
}

}  // namespace

RegSnapshot ExactSnapshot(HKEY root, const std::string& path)
{
    RegSnapshot out;
    HKEY key;
    if (Open(root, path, KEY_READ, &key) == ERROR_SUCCESS) {
        SnapshotInto(key, path, out);
        RegCloseKey(key);
    }
    return out;
}

bool ExactRead(HKEY root, const std::string& path, const std::string& name, RegValue* out)
{
    HKEY key;
    if (Open(root, path, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    std::wstring wide = FromUtf8(name);
    std::string ansi = Ansi(name);
    bool ok = Fetch(
        [&](DWORD* type, BYTE* data, DWORD* size) {
            return NtFamily() ? RegQueryValueExW(key, wide.c_str(), nullptr, type, data, size)
                              : RegQueryValueExA(key, ansi.c_str(), nullptr, type, data, size);
        },
        *out);
    RegCloseKey(key);
    return ok;
}

bool ExactPut(HKEY root, const std::string& path, const std::string& name, DWORD type, const std::string& bytes)
{
    HKEY key;
    if (Create(root, path, &key) != ERROR_SUCCESS)
        return false;
    // Bytes other than NUL behind the data, or the call would take a
    // terminator along that the data does not hold.
    std::string guarded = bytes + "xx";
    LONG status;
    if (NtFamily())
        status = RegSetValueExW(key, FromUtf8(name).c_str(), 0, type, (const BYTE*)guarded.data(), (DWORD)bytes.size());
    else
        status = RegSetValueExA(key, Ansi(name).c_str(), 0, type, (const BYTE*)guarded.data(), (DWORD)bytes.size());
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool ExactCreateKey(HKEY root, const std::string& path)
{
    HKEY key;
    if (Create(root, path, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool ExactKeyExists(HKEY root, const std::string& path)
{
    HKEY key;
    if (Open(root, path, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void ExactDeleteTree(HKEY root, const std::string& path)
{
    HKEY key;
    if (Open(root, path, KEY_READ, &key) == ERROR_SUCCESS) {
        for (const std::string& sub : SubKeys(key))
            ExactDeleteTree(key, sub);
        RegCloseKey(key);
    }
    if (NtFamily())
        RegDeleteKeyW(root, FromUtf8(path).c_str());
    else
        RegDeleteKeyA(root, Ansi(path).c_str());
}

std::string Stored(const std::string& utf8)
{
    return NtFamily() ? Bytes(FromUtf8(utf8)) : Ansi(utf8);
}

RegValue StoredSz(const std::string& utf8) { return RegValue{REG_SZ, Stored(utf8 + '\0')}; }

std::string StoredFromAnsi(const std::string& ansi) { return NtFamily() ? Bytes(Widen(ansi, CP_ACP)) : ansi; }

std::string NarrowView(const RegValue& value)
{
    if (!NtFamily() || !IsString(value.type))
        return value.data;
    std::wstring wide((const WCHAR*)value.data.data(), value.data.size() / 2);
    return Narrow(wide, CP_ACP);
}

size_t CallNameLength(const std::string& utf8)
{
    return NtFamily() ? FromUtf8(utf8).size() : Ansi(utf8).size();
}

bool InAnsiCodePage(const std::string& utf8)
{
    std::wstring wide = FromUtf8(utf8);
    if (wide.empty())
        return true;
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), (int)wide.size(), nullptr, 0, nullptr,
                                &lossy);
    return n > 0 && !lossy && Widen(Narrow(wide, CP_ACP), CP_ACP) == wide;
}

std::string Utf8FromAnsi(const std::string& ansi) { return ToUtf8(Widen(ansi, CP_ACP)); }

}  // namespace wt
