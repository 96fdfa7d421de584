/*
 * Reads a link file's fields into plain strings and lists a folder's names. Two interfaces of one
 * COM object share the work: IPersistFile loads the file, then IShellLinkA gives the fields, so
 * the getters run only after a successful load. On an earlier failure the result keeps loaded
 * false and its strings empty.
 */
#include "wine/wt/shell_link.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

#include <algorithm>

namespace wt {

ShellLinkInfo ReadShellLink(const std::string& linkPath)
{
    ShellLinkInfo info;
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&link)))
        return info;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file))) {
        std::wstring wide(MAX_PATH * 4, L'\0');
        int n = MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, &wide[0], (int)wide.size());
        // The count includes the terminator; 0 means the path could not be converted or did not
        // fit.
        if (n > 0 && SUCCEEDED(file->Load(wide.c_str(), STGM_READ))) {
            info.loaded = true;
            char text[MAX_PATH * 4];
            // Emptied before each getter, so a failing call cannot leave the previous field's
            // text.
            text[0] = '\0';
            link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH);
            info.path = text;
            text[0] = '\0';
            link->GetDescription(text, sizeof text);
            info.description = text;
            text[0] = '\0';
            link->GetArguments(text, sizeof text);
            info.arguments = text;
            text[0] = '\0';
            link->GetWorkingDirectory(text, sizeof text);
            info.workingDirectory = text;
        }
        file->Release();
    }
    link->Release();
    return info;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    // The wide form: an ANSI find record holds only 260 bytes of a name.
    std::vector<std::string> out;
    std::string pattern = folder + "\\*";
    std::wstring widePattern(pattern.size() + 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, pattern.c_str(), -1, &widePattern[0], (int)widePattern.size());
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(widePattern.c_str(), &data);
    // A folder that cannot be opened gives the same empty list as one without entries.
    if (find == INVALID_HANDLE_VALUE)
        return out;
    do {
        char name[MAX_PATH * 2];
        WideCharToMultiByte(CP_ACP, 0, data.cFileName, -1, name, sizeof name, nullptr, nullptr);
        if (std::string(name) != "." && std::string(name) != "..")
            out.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    // The search order depends on the file system; sorting makes lists comparable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace wt
