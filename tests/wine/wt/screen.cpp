/*
 * Finds and drives another process's windows by polling and messages, and writes screen pixels to
 * BMP files. A process id leads through WaitForWindow to a handle, which the text, wait and
 * screenshot functions then take. WaitForWindow polls TopWindows, whose callback gets its filter
 * and result list through FindArgs. Failure shows as a null handle, an empty string or false.
 */
#include "wine/wt/screen.h"

#include <stdio.h>

#include "wine/wt/files.h"

namespace wt {

struct FindArgs {
    DWORD pid;
    bool visibleOnly;
    std::vector<HWND>* out;
};

static BOOL CALLBACK CollectWindow(HWND window, LPARAM lp)
{
    FindArgs* args = (FindArgs*)lp;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == args->pid && (!args->visibleOnly || IsWindowVisible(window)))
        args->out->push_back(window);
    // TRUE keeps the enumeration going, so all matches are collected.
    return TRUE;
}

std::vector<HWND> TopWindows(DWORD pid, bool visibleOnly)
{
    std::vector<HWND> out;
    FindArgs args{pid, visibleOnly, &out};
    EnumWindows(CollectWindow, (LPARAM)&args);
    return out;
}

HWND WaitForWindow(DWORD pid, const char* className, DWORD timeoutMs)
{
    // The body runs before the time is checked, so a timeout of 0 still looks once. Unsigned
    // subtraction survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    DWORD start = GetTickCount();
    do {
        for (HWND w : TopWindows(pid)) {
            char cls[256];
            GetClassNameA(w, cls, sizeof cls);
            if (!className || lstrcmpiA(cls, className) == 0)
                return w;
        }
        Sleep(50);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

std::string Text(HWND window)
{
    char buffer[4096];
    // WM_GETTEXT works across processes, GetWindowText does not for controls.
    LRESULT n = SendMessageA(window, WM_GETTEXT, sizeof buffer, (LPARAM)buffer);
    return std::string(buffer, n > 0 ? (size_t)n : 0);
}

std::string ItemText(HWND dialog, int id) { return Text(GetDlgItem(dialog, id)); }

std::string MessageBoxText(HWND box) { return ItemText(box, 0xFFFF); }

void Click(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    // SendMessageA returns only when the dialog has handled the click; a handler that opens a
    // modal box holds the caller until that box closes.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
}

bool WaitGone(HWND window, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    while (IsWindow(window)) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(30);
    }
    return true;
}

std::string Screenshot(HWND window, const std::string& name)
{
    std::string folder = FromUnix(Env("MOLVANE_SCREENSHOT_DIR"));
    MakeDirs(folder);
    RECT r;
    if (window) {
        if (!GetWindowRect(window, &r))
            return std::string();  // the window is gone
    } else {
        r.left = r.top = 0;
        r.right = GetSystemMetrics(SM_CXSCREEN);
        r.bottom = GetSystemMetrics(SM_CYSCREEN);
    }
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return std::string();
    // Let the window finish painting.
    if (window)
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(300);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A positive height means bottom-up rows, the order a BMP file stores, so the bits are written
    // unchanged.
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return std::string();
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The source is the screen, so whatever covers the window is captured with it.
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a device context.
    SelectObject(memory, old);
    // Rows are padded to four bytes: a width of 5 takes 15 bytes, stored as 16.
    int stride = ((w * 3 + 3) / 4) * 4;
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
    fh.bfSize = fh.bfOffBits + stride * h;
    std::string bytes((const char*)&fh, sizeof fh);
    bytes.append((const char*)&bi.bmiHeader, sizeof bi.bmiHeader);
    bytes.append((const char*)bits, (size_t)stride * h);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    std::string path = Join(folder, name + ".bmp");
    return WriteWholeFile(path, bytes) ? path : std::string();
}

}  // namespace wt
