/*
 * Fills the shared lead-byte table from the ANSI code page, keeps the system's major version after
 * one query, and derives paths from the running module's. The path scanning in text.cpp takes each
 * byte for a character until InitLeadByteTable has run.
 */
#include "support/platform.h"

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
static unsigned g_ntMajorVersion;
static unsigned g_versionQueries;

unsigned NtMajorVersion()
{
    if (g_versionQueries == 0) {
        OSVERSIONINFOA info;
        ZeroMemory(&info, sizeof info);
        info.dwOSVersionInfoSize = sizeof info;
        GetVersionExA(&info);
        ++g_versionQueries;
        // Zero stands for a Windows outside the NT line, so a "version at least" test fails there.
        g_ntMajorVersion = info.dwPlatformId == VER_PLATFORM_WIN32_NT ? info.dwMajorVersion : 0;
    }
    return g_ntMajorVersion;
}

unsigned NtVersionQueries() { return g_versionQueries; }

int CompareNoCase(const char* a, const char* b)
{
    // CompareStringA answers 1, 2 or 3, which becomes -1, 0 or 1; its failure value 0 becomes -2
    // and reads as "less".
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, a, -1, b, -1) - 2;
}

bool ModulePath(char* path)
{
    DWORD n = GetModuleFileNameA(NULL, path, PathCapacity);
    // A path that was cut to fit returns the whole capacity as its length, so equality counts as
    // failure.
    if (n == 0 || n >= PathCapacity) {
        path[0] = '\0';
        return false;
    }
    return true;
}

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
