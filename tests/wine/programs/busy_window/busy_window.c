/* A window whose thread is hardly ever waiting: between the messages it
   takes it makes fonts of ever other sizes and measures text in them, so
   that Wine's font code allocates on the Unix side most of the time. A
   reader that reaches into a program by making a thread there would, now
   and then, interrupt this one inside malloc. */
#include <windows.h>

static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wp, LPARAM lp)
{
    if (message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wp, lp);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR line, int show)
{
    WNDCLASSA wc;
    HWND window;
    HDC dc;
    MSG msg;
    int size = 8;
    (void)previous;
    (void)line;
    (void)show;
    ZeroMemory(&wc, sizeof wc);
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.lpszClassName = "BusyWindow";
    RegisterClassA(&wc);
    window = CreateWindowA(wc.lpszClassName, "Busy window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                           NULL, NULL, instance, NULL);
    if (!window)
        return 1;
    dc = GetDC(window);
    for (;;) {
        HFONT font, old;
        SIZE extent;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return 0;
            DispatchMessageA(&msg);
        }
        font = CreateFontA(-size, 0, 0, 0, (size & 1) ? FW_BOLD : FW_NORMAL, size & 2, 0, 0, DEFAULT_CHARSET, 0, 0,
                           0, 0, (size & 4) ? "Tahoma" : "Courier New");
        old = (HFONT)SelectObject(dc, font);
        GetTextExtentPoint32A(dc, "Busy window, busy font", 22, &extent);
        TextOutA(dc, 0, 0, "Busy window, busy font", 22);
        SelectObject(dc, old);
        DeleteObject(font);
        size = size < 72 ? size + 1 : 8;
    }
}
