// What only a window's own process can read under Wine, read there: the
// test hooks its reader (support/inside_view/inside_view.c) into the thread
// of one of the program's windows and runs the reader's routines there as
// the window takes a message. Icons and fonts are named and described
// there, a dialog's rectangles come with its own base units, and its tab
// order is the dialog manager's own.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace wt {

// The reader in the thread of a window of process pid (loaded there on the
// first call; it stays).
class InsideView {
public:
    InsideView(DWORD pid, HWND window);
    ~InsideView();
    InsideView(const InsideView&) = delete;
    InsideView& operator=(const InsideView&) = delete;
    // Runs the reader's routine on the request in the window's thread; its
    // reply, or "" when it could not run there within the time.
    std::string Call(const char* routine, const std::string& request, DWORD* result = nullptr,
                     DWORD timeoutMs = 15000);

private:
    HANDLE process_ = nullptr;
    HWND window_ = nullptr;
    DWORD thread_ = 0;  // the window's thread, when the window is of process pid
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

// Registers a window of process pid, made beside its window, for every
// shell change notification (Wine hands them only to windows of the process
// that sends them). Each one it receives is noted in logPath with what the
// default value of classKey below HKEY_CLASSES_ROOT was as it came. False
// when the window could not be registered.
bool ListenForShellChanges(DWORD pid, HWND window, const std::string& logPath, const std::string& classKey);
struct ShellChange {
    DWORD event;
    std::string classValue;  // "<missing>" when the key had no value
};
std::vector<ShellChange> ShellChangesHeard(const std::string& logPath);

}  // namespace wt
