/* Stand-in for the archiver's main program: appends the exact command line
   it was started with to "Molvane.log" beside it, one line per start, and
   shows it to a person unless MOLVANE_STANDIN_QUIET is set. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR args, int show)
{
    char path[1024];
    const char* line = GetCommandLineA();
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    (void)instance; (void)previous; (void)args; (void)show;
    if (n > 0 && n < sizeof path - 16) {
        char* slash = path + n;
        while (slash > path && slash[-1] != '\\')
            --slash;
        lstrcpyA(slash, "Molvane.log");
        HANDLE f = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS, 0, NULL);
        if (f != INVALID_HANDLE_VALUE) {
            DWORD written;
            WriteFile(f, line, lstrlenA(line), &written, NULL);
            WriteFile(f, "\r\n", 2, &written, NULL);
            CloseHandle(f);
        }
    }
    if (!GetEnvironmentVariableA("MOLVANE_STANDIN_QUIET", NULL, 0))
        MessageBoxA(NULL, line, "Molvane (stand-in)", MB_OK | MB_ICONINFORMATION);
    return 0;
}
