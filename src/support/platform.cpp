/*
 * Puts the program's questions to Windows and gives both families' answers one form: narrow paths
 * in buffers of PathCapacity bytes, a version kept after the first query, kernel32 functions by
 * name. The path functions ask NtFamily first, then pass a wide answer through ExactAnsiPath or
 * take the narrow one as it is. InitLeadByteTable fills the table that the scanners of text.cpp
 * read, so it has to run before they meet double-byte text.
 */
#include "support/platform.h"

#include <string.h>
#include <windows.h>

#include "support/test_hooks.h"
#include "support/text.h"

void InitLeadByteTable()
{
    LeadByteTable& t = LeadBytes();
    CPINFO info;
    // A failed query leaves the code page treated as single-byte.
    t.multiByte = (GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1) ? 1 : 0;
    for (int c = 0; c < 256; ++c)
        t.isLead[c] = IsDBCSLeadByte((BYTE)c) ? 1 : 0;
}

// The answer is kept, not the version record it comes from.
static struct {
    unsigned ntMajor;
    bool meOr2000OnWard;
} g_version;
// Doubles as the mark that g_version is filled.
static unsigned g_versionQueries;

static void AskVersion()
{
    if (g_versionQueries)
        return;
    OSVERSIONINFOA info;
    // Zeroed, so that a failed query reads as version 0.0 outside the NT family.
    ZeroMemory(&info, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExA(&info);
    ++g_versionQueries;
    g_version.ntMajor = info.dwPlatformId == VER_PLATFORM_WIN32_NT ? info.dwMajorVersion : 0;
    // ME is 4.90 of the 95 family; NT 4.0 and 98 (4.10) are not past it.
    g_version.meOr2000OnWard = info.dwMajorVersion > 4 || info.dwMinorVersion > 10;
}

unsigned NtMajorVersion()
{
    AskVersion();
    return g_version.ntMajor;
}

bool MeOr2000OnWard()
{
    AskVersion();
    return g_version.meOr2000OnWard;
}

unsigned NtVersionQueries() { return g_versionQueries; }

int CompareNoCase(const char* a, const char* b)
{
    // CompareStringA answers 1, 2 or 3, which becomes -1, 0 or 1; its failure, 0, becomes -2 and
    // is not taken for equality.
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, a, -1, b, -1) - 2;
}

bool ExactAnsiPath(const wchar_t* wide, unsigned long length, char* path)
{
    WCHAR back[PathCapacity];
    // length + 1 takes the terminator along. A length of 0 means a failed call, PathCapacity or
    // more a path that did not fit.
    int size = length && length < PathCapacity
                   ? WideCharToMultiByte(CP_ACP, 0, wide, (int)length + 1, path, PathCapacity, NULL, NULL)
                   : 0;
    bool exact = size && MultiByteToWideChar(CP_ACP, 0, path, size, back, PathCapacity) == (int)length + 1 &&
                 memcmp(back, wide, (length + 1) * sizeof(WCHAR)) == 0;
    if (!exact)
        path[0] = '\0';
    return exact;
}

bool ModulePath(char* path)
{
    if (NtFamily()) {
        WCHAR wide[PathCapacity];
        return ExactAnsiPath(wide, GetModuleFileNameW(NULL, wide, PathCapacity), path);
    }
    DWORD n = GetModuleFileNameA(NULL, path, PathCapacity);
    // A path cut to the buffer makes the call return the buffer's size, not 0.
    if (n == 0 || n >= PathCapacity) {
        path[0] = '\0';
        return false;
    }
    return true;
}

// A folder the system gives by a pair of calls that take the buffer's size
// and the buffer, in either width.
typedef DWORD(WINAPI* NarrowFolderCall)(DWORD, LPSTR);
typedef DWORD(WINAPI* WideFolderCall)(DWORD, LPWSTR);

static bool SystemFolder(char* path, NarrowFolderCall narrow, WideFolderCall wide)
{
    if (NtFamily()) {
        WCHAR text[PathCapacity];
        return ExactAnsiPath(text, wide(PathCapacity, text), path);
    }
    DWORD n = narrow(PathCapacity, path);
    // For a buffer that is too small these calls return the size needed, which is then above
    // PathCapacity.
    return n != 0 && n < PathCapacity;
}

bool CurrentFolder(char* path) { return SystemFolder(path, GetCurrentDirectoryA, GetCurrentDirectoryW); }

bool TempFolder(char* path) { return SystemFolder(path, GetTempPathA, GetTempPathW); }

bool SiblingPath(char* path, const char* name)
{
    return ModulePath(path) && ReplaceNameInPath(path, PathCapacity, name);
}

void* KernelExport(const char* name)
{
    if (TEST_HIDES_EXPORT(name))
        return NULL;
    return (void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
}
