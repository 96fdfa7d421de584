/* A DLL that only tells that it was loaded: planted under the name of a
   system DLL beside a program, it writes "<its file name>.loaded" into the
   folder that MOLVANE_MARKER_DIR names as soon as a process loads it. It
   imports kernel32 alone and serves no function. */
#include <windows.h>

static void Mark(HINSTANCE self)
{
    char path[MAX_PATH + 16];
    char own[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("MOLVANE_MARKER_DIR", path, MAX_PATH);
    DWORD m = GetModuleFileNameA(self, own, sizeof own);
    if (n == 0 || n >= MAX_PATH || m == 0 || m >= sizeof own)
        return;
    const char* name = own;
    for (const char* p = own; *p; ++p)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    if (n + 1 + lstrlenA(name) + 8 >= sizeof path)
        return;
    lstrcatA(path, "\\");
    lstrcatA(path, name);
    lstrcatA(path, ".loaded");
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

BOOL WINAPI MarkerEntry(HINSTANCE self, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH)
        Mark(self);
    return TRUE;
}
