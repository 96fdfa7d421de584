/* Stand-in for a command interpreter: writes "handles.txt" beside itself,
   one line per standard handle (input, output, error):
       <name> <file type> <console: 1 or 0> <a write of 4 bytes: 1 or 0>
   then a line "same 1" when all three are one handle, and runs nothing.
   Before that it writes "startup.txt" beside itself: how it was started
   and whether a window of its console shows,
       startup <STARTUPINFO flags in hex> <show command>
       console window <shown: 1 or 0> */
#include <windows.h>

static BOOL WriteWhole(const char* path, const char* bytes, DWORD size)
{
    HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (f == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD written = 0;
    BOOL ok = WriteFile(f, bytes, size, &written, NULL) && written == size;
    CloseHandle(f);
    return ok;
}

int main(void)
{
    static const DWORD which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    static const char* const names[3] = {"input", "output", "error"};
    char path[1024];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    if (n == 0 || n >= sizeof path - 16)
        return 1;
    char* slash = path + n;
    while (slash > path && slash[-1] != '\\')
        --slash;
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    HWND console = GetConsoleWindow();
    char started[128];
    int length = wsprintfA(started, "startup %lx %u\r\nconsole window %d\r\n", startup.dwFlags,
                           (unsigned)startup.wShowWindow, console && IsWindowVisible(console) ? 1 : 0);
    lstrcpyA(slash, "startup.txt");
    if (!WriteWhole(path, started, (DWORD)length))
        return 1;
    lstrcpyA(slash, "handles.txt");
    /* Asked before anything of this program's own is opened. */
    HANDLE h[3];
    char report[512];
    int used = 0;
    for (int i = 0; i < 3; ++i) {
        h[i] = GetStdHandle(which[i]);
        DWORD mode = 0, written = 0;
        DWORD type = GetFileType(h[i]);
        BOOL console = GetConsoleMode(h[i], &mode);
        BOOL wrote = WriteFile(h[i], "test", 4, &written, NULL) && written == 4;
        used += wsprintfA(report + used, "%s %lu %d %d\r\n", names[i], type, console ? 1 : 0, wrote ? 1 : 0);
    }
    used += wsprintfA(report + used, "same %d\r\n", h[0] == h[1] && h[1] == h[2] ? 1 : 0);
    return WriteWhole(path, report, (DWORD)used) ? 0 : 1;
}
