/* Helpers for scripts that drive the program without a person.

   answer BUTTON-ID PROGRAM [ARGUMENT...]
     Starts PROGRAM (quoted for it) with the arguments, waits (up to 30 s) for
     the first dialog or message box of that process, presses the button
     BUTTON-ID in it (6 = Yes, 7 = No, 1 = OK, 2 = Cancel) and waits (up to
     60 s) for the process to end. ANSWER_SHOT, when set, names a .bmp file
     that receives a picture of the dialog before the button is pressed.
     Exits with the program's exit code, or 2 when no dialog appeared.

   answer --close TITLE
     Closes every visible top-level window titled TITLE (such as a folder
     window the setup opened) and waits up to 10 s for them to go. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static DWORD target_pid;
static const char* target_title;
static HWND found;
static int closed;

static BOOL CALLBACK FindDialog(HWND window, LPARAM unused)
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

static BOOL CALLBACK CloseTitled(HWND window, LPARAM unused)
{
    char title[512];
    (void)unused;
    if (IsWindowVisible(window) && GetWindowTextA(window, title, sizeof title) && strcmp(title, target_title) == 0) {
        PostMessageA(window, WM_CLOSE, 0, 0);
        ++closed;
    }
    return TRUE;
}

/* The window as the screen shows it, as a 24-bit BMP file. */
static void SaveShot(HWND window, const char* path)
{
    RECT r;
    int w, h, stride;
    HDC screen, memory;
    HBITMAP bitmap;
    BITMAPINFO bi;
    BITMAPFILEHEADER fh;
    void* bits = NULL;
    FILE* f;
    RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(500);
    GetWindowRect(window, &r);
    w = r.right - r.left;
    h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return;
    screen = GetDC(NULL);
    memory = CreateCompatibleDC(screen);
    ZeroMemory(&bi, sizeof bi);
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    stride = ((w * 3 + 3) / 4) * 4;
    ZeroMemory(&fh, sizeof fh);
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
    fh.bfSize = fh.bfOffBits + stride * h;
    f = fopen(path, "wb");
    if (f) {
        fwrite(&fh, sizeof fh, 1, f);
        fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f);
        fwrite(bits, 1, (size_t)stride * h, f);
        fclose(f);
    }
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(NULL, screen);
}

static int CloseWindows(const char* title)
{
    int i;
    target_title = title;
    EnumWindows(CloseTitled, 0);
    for (i = 0; i < 100; ++i) {
        int before = closed;
        Sleep(100);
        closed = 0;
        EnumWindows(CloseTitled, 0);
        if (closed == 0) {
            printf("answer: closed %d window(s) titled %s\n", before, title);
            return 0;
        }
    }
    return 1;
}

int main(int argc, char** argv)
{
    STARTUPINFOA si;
    PROCESS_INFORMATION pi;
    char line[4096];
    int button, i;
    DWORD code = 2;
    const char* shot;
    if (argc == 3 && strcmp(argv[1], "--close") == 0)
        return CloseWindows(argv[2]);
    if (argc < 3) {
        fprintf(stderr, "usage: answer BUTTON-ID PROGRAM [ARGUMENT...] | answer --close TITLE\n");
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
        EnumWindows(FindDialog, 0);
    }
    if (!found) {
        fprintf(stderr, "answer: no dialog appeared\n");
        return 2;
    }
    shot = getenv("ANSWER_SHOT");
    if (shot)
        SaveShot(found, shot);
    PostMessageA(found, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), (LPARAM)GetDlgItem(found, button));
    WaitForSingleObject(pi.hProcess, 60000);
    GetExitCodeProcess(pi.hProcess, &code);
    return (int)code;
}
