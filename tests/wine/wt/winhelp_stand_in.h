// A window of the test process that takes WinHelp's requests, so that no
// viewer starts and nothing waits on one.
#pragma once
#include <windows.h>

#include <string.h>

#include <string>
#include <vector>

namespace wt {

// Stands in for the WinHelp viewer: WinHelpA hands its request to the
// top-level window of class "MS_WINHELP" (a WM_COPYDATA holding a WINHELP
// record: size, command, data, reserved, file name offset, data offset).
class WinHelpStandIn {
public:
    struct Request {
        unsigned command;
        std::string file;
    };
    WinHelpStandIn()
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "MS_WINHELP";
        RegisterClassA(&wc);
        window = CreateWindowA("MS_WINHELP", "WinHelp stand-in", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               wc.hInstance, nullptr);
        requests.clear();
    }
    ~WinHelpStandIn() { DestroyWindow(window); }
    // Serves messages until a request came or the time is up.
    std::vector<Request> Wait(DWORD ms, size_t count = 1)
    {
        DWORD start = GetTickCount();
        while (requests.size() < count && GetTickCount() - start < ms) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
            Sleep(20);
        }
        return requests;
    }
    HWND window;

private:
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        if (m == WM_COPYDATA) {
            const COPYDATASTRUCT* cds = (const COPYDATASTRUCT*)lp;
            const BYTE* p = (const BYTE*)cds->lpData;
            if (cds->cbData >= 16) {
                WORD command, fileAt;
                memcpy(&command, p + 2, 2);
                memcpy(&fileAt, p + 12, 2);
                std::string file = fileAt && fileAt < cds->cbData ? std::string((const char*)p + fileAt) : "";
                requests.push_back(Request{command, file});
            }
            return TRUE;
        }
        return DefWindowProcA(w, m, wp, lp);
    }
    static inline std::vector<Request> requests;
};

}  // namespace wt
