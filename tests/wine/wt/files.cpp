#include "wine/wt/files.h"

#include <shellapi.h>
#include <stdio.h>

#include <algorithm>

namespace wt {

static std::string Convert(const char* utf8, UINT codePage)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], n);
    int m = WideCharToMultiByte(codePage, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(m, '\0');
    WideCharToMultiByte(codePage, 0, wide.c_str(), -1, &out[0], m, nullptr, nullptr);
    out.resize(m > 0 ? m - 1 : 0);
    return out;
}

std::string Gbk(const char* utf8) { return Convert(utf8, 936); }
std::string Acp(const char* utf8) { return Convert(utf8, CP_ACP); }

std::wstring Widen(const std::string& text, UINT codePage)
{
    if (text.empty())
        return std::wstring();
    int n = MultiByteToWideChar(codePage, 0, text.data(), (int)text.size(), nullptr, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), (int)text.size(), &wide[0], n);
    return wide;
}

std::string Narrow(const std::wstring& wide, UINT codePage)
{
    if (wide.empty())
        return std::string();
    int n = WideCharToMultiByte(codePage, 0, wide.data(), (int)wide.size(), nullptr, 0, nullptr, nullptr);
    std::string text(n, '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), (int)wide.size(), &text[0], n, nullptr, nullptr);
    return text;
}

std::string Env(const char* name)
{
    char buffer[4096];
    DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    return (n && n < sizeof buffer) ? std::string(buffer, n) : std::string();
}

std::string FromUnix(const std::string& unixPath)
{
    std::string out = "Z:" + unixPath;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

std::string ReleaseDir() { return FromUnix(Env("MOLVANE_OUT_DIR")); }
std::string ProbeDir() { return FromUnix(Env("MOLVANE_PROBE_DIR")); }

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '\\')
        return folder + name;
    return folder + "\\" + name;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

std::string ReadWholeFile(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return std::string();
    std::string out;
    char buffer[8192];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    fclose(f);
    return out;
}

bool CopyOne(const std::string& from, const std::string& to) { return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0; }

void MakeDirs(const std::string& path)
{
    for (size_t i = 3; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '\\')
            CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
}

void RemoveTree(const std::string& path)
{
    std::string list = path;
    list.push_back('\0');
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = list.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    SHFileOperationA(&op);
}

std::string MakeInstallFolder(const std::string& folder, Build build, bool withShellExtension)
{
    MakeDirs(folder);
    std::string from = build == Build::Release ? ReleaseDir() : ProbeDir();
    CopyOne(Join(from, "Uninstall.exe"), Join(folder, "Uninstall.exe"));
    CopyOne(Join(ReleaseDir(), "Molvane.exe"), Join(folder, "Molvane.exe"));
    if (withShellExtension)
        CopyOne(Join(ReleaseDir(), "xqvext.dll"), Join(folder, "xqvext.dll"));
    return folder;
}

}  // namespace wt
