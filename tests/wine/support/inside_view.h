// What only a window's own process can read under Wine, read there: the
// test loads its reader (support/inside_view/inside_view.c) into a process
// of the program and runs the reader's routines in threads of that process.
// Icons and fonts are named and described there, a dialog's rectangles come
// with its own base units, and its tab order is the dialog manager's own.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace wt {

// The reader loaded into the process pid (once per process; it stays).
class InsideView {
public:
    explicit InsideView(DWORD pid);
    ~InsideView();
    InsideView(const InsideView&) = delete;
    InsideView& operator=(const InsideView&) = delete;
    bool Loaded() const { return remote_ != 0; }
    // Runs the reader's routine on the request in a new thread of the
    // process; its reply, or "" when it could not run.
    std::string Call(const char* routine, const std::string& request, DWORD* result = nullptr,
                     DWORD timeoutMs = 15000);

private:
    DWORD RunThread(DWORD startAddress, DWORD argument, DWORD timeoutMs);
    HANDLE process_ = nullptr;
    DWORD remote_ = 0;  // the reader's base address there
};

struct LiveFont {
    bool own = false;   // false: the window has no font of its own (WM_GETFONT gave none)
    std::string face;   // the face name's bytes as the process holds them
    int height = 0, weight = 0;
    unsigned charset = 0;
};
struct LiveControl {
    int id;
    std::string cls;
    DWORD style, exStyle;
    RECT rect;         // in the parent's client pixels: left, top, right, bottom
    std::string icon;  // a static icon's icon (see LiveWindow::bigIcon), else "-"
    LiveFont font;
};
struct LiveWindow {
    bool read = false;
    DWORD style = 0, exStyle = 0;
    RECT window{};     // screen
    POINT client{};    // the client area's origin, screen
    SIZE clientSize{};
    RECT work{};       // the desktop's work area
    bool dialog = false;
    SIZE base{};       // the dialog's base units: MapDialogRect of 4 by 8 dialog units
    HWND owner = nullptr;
    POINT ownerClient{};  // the owner's client origin, screen
    // "none", a stock icon ("question", "error", "warning", "information",
    // "application", "winlogo"), an icon group of the executable ("XQVICON")
    // or of its language module ("xqvlng.dll:XQVICON"), or "other".
    std::string bigIcon;
    LiveFont font;
    std::vector<LiveControl> controls;  // window order
    std::vector<int> tabOrder;          // ids as Tab visits them from the first
    // Dialog units to pixels as the dialog manager converts them.
    int PixelsX(int units) const { return MulDiv(units, base.cx, 4); }
    int PixelsY(int units) const { return MulDiv(units, base.cy, 8); }
    const LiveControl* Control(int id) const;
};
// The window of process pid as its own process sees it.
LiveWindow ReadLiveWindow(DWORD pid, HWND window);

// Registers a window of process pid for every shell change notification
// (Wine hands them only to windows of the process that sends them). Each
// one it receives is noted in logPath with what the default value of
// classKey below HKEY_CLASSES_ROOT was as it came. False when the window
// could not be registered.
bool ListenForShellChanges(DWORD pid, const std::string& logPath, const std::string& classKey);
struct ShellChange {
    DWORD event;
    std::string classValue;  // "<missing>" when the key had no value
};
std::vector<ShellChange> ShellChangesHeard(const std::string& logPath);

}  // namespace wt
