/* answer BUTTON-ID PROGRAM [ARGUMENT...]
   Starts PROGRAM (quoted for it) with the arguments, waits (up to 30 s) for the first dialog or message box
   of that process, presses the button BUTTON-ID in it (6 = Yes, 7 = No,
   1 = OK) and waits (up to 60 s) for the process to end. Exits with the
   program's exit code, or 2 when no dialog appeared. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

static DWORD target_pid;

static HWND found;

static BOOL CALLBACK Find(HWND window, LPARAM unused)
{
    DWORD pid = 0;
    char cls[32];
    (void)unused;
    GetWindowThreadProcessId(window, &pid);
    if (pid == target_pid && IsWindowVisible(window) && GetClassNameA(window, cls, sizeof cls) &&
        lstrcmpA(cls, "#32770") == 0) {
        found = window;
        return FALSE;
    }
    return TRUE;
}

int main(int argc, char** argv)
{
    STARTUPINFOA si;
    PROCESS_INFORMATION pi;
    char line[4096];
    int button, i;
    DWORD code = 2;
    if (argc < 3) {
        fprintf(stderr, "usage: answer BUTTON-ID PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    button = atoi(argv[1]);
    if (strlen(argv[2]) + 3 > sizeof line) {
        fprintf(stderr, "answer: command line too long\n");
        return 2;
    }
    sprintf(line, "\"%s\"", argv[2]);
    for (i = 3; i < argc; ++i) {
        if (strlen(line) + strlen(argv[i]) + 2 > sizeof line) {
            fprintf(stderr, "answer: command line too long\n");
            return 2;
        }
        strcat(line, " ");
        strcat(line, argv[i]);
    }
    ZeroMemory(&si, sizeof si);
    si.cb = sizeof si;
    if (!CreateProcessA(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
        fprintf(stderr, "answer: cannot start %s\n", argv[2]);
        return 2;
    }
    target_pid = pi.dwProcessId;
    for (i = 0; i < 300 && !found; ++i) {
        if (WaitForSingleObject(pi.hProcess, 100) == WAIT_OBJECT_0)
            break;
        EnumWindows(Find, 0);
    }
    if (!found) {
        fprintf(stderr, "answer: no dialog appeared\n");
        return 2;
    }
    PostMessageA(found, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), (LPARAM)GetDlgItem(found, button));
    WaitForSingleObject(pi.hProcess, 60000);
    GetExitCodeProcess(pi.hProcess, &code);
    return (int)code;
}
