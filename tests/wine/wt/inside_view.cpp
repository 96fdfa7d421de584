#include "wine/wt/inside_view.h"

#include <sstream>

#include "wine/wt/files.h"
#include "wine/wt/inside_view/call_block.h"
#include "wine/wt/processes.h"

namespace wt {

namespace {

std::string ReaderPath() { return Join(TestBinaryFolder(), "inside_view.dll"); }

LiveFont ParseFont(std::istringstream& in)
{
    LiveFont font;
    std::string face;
    in >> face;
    if (face == "-")
        return font;
    font.own = true;
    for (size_t i = 0; i + 1 < face.size(); i += 2)
        font.face += (char)strtoul(face.substr(i, 2).c_str(), nullptr, 16);
    in >> font.height >> font.weight >> font.charset;
    return font;
}

}  // namespace

InsideView::InsideView(DWORD pid, HWND window) : window_(window)
{
    DWORD owner = 0;
    DWORD thread = GetWindowThreadProcessId(window, &owner);
    if (owner != pid)
        return;
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_)
        thread_ = thread;
}

InsideView::~InsideView()
{
    if (process_)
        CloseHandle(process_);
}

// No thread is made in the program for the reader: Wine makes a thread in
// another process by a call it queues to that process, and a thread that
// runs takes it in a signal handler. Interrupted in malloc (the program
// loading a font for its first paint), the handler's pthread_create waits
// for the lock its own thread holds, and the program hangs, with the test's
// CreateRemoteThread, without a time-out. A hook runs in the window's own
// thread as it takes the message, and the send has a time-out.
std::string InsideView::Call(const char* routine, const std::string& request, DWORD* result, DWORD timeoutMs)
{
    if (result)
        *result = 0;
    static HMODULE local = LoadLibraryA(ReaderPath().c_str());
    static UINT message = RegisterWindowMessageA(InsideViewMessage);
    FARPROC function = local ? GetProcAddress(local, routine) : nullptr;
    HOOKPROC hookProc = local ? (HOOKPROC)GetProcAddress(local, "CallInside") : nullptr;
    if (!thread_ || !function || !hookProc || !message || request.size() >= ReplyRoom)
        return "";
    char* block = (char*)VirtualAllocEx(process_, nullptr, BlockSize, MEM_COMMIT, PAGE_READWRITE);
    if (!block)
        return "";
    HHOOK hook = nullptr;
    DWORD_PTR unused = 0;
    bool answered = WriteProcessMemory(process_, block, request.c_str(), request.size() + 1, nullptr) &&
                    (hook = SetWindowsHookExA(WH_CALLWNDPROC, hookProc, local, thread_)) != nullptr &&
                    SendMessageTimeoutA(window_, message, (WPARAM)((ULONG_PTR)function - (ULONG_PTR)local),
                                        (LPARAM)block, SMTO_NORMAL, timeoutMs, &unused) != 0;
    if (hook)
        UnhookWindowsHookEx(hook);
    if (!answered && hook)
        return "";  // the block stays: the routine may still run on it
    std::vector<char> bytes(BlockSize);
    Tail tail{};
    if (answered && ReadProcessMemory(process_, block, bytes.data(), bytes.size(), nullptr)) {
        memcpy(&tail, bytes.data() + ReplyRoom, sizeof tail);
        bytes[ReplyRoom - 1] = '\0';
    }
    VirtualFreeEx(process_, block, 0, MEM_RELEASE);
    if (tail.ran != RanMark)
        return "";
    if (result)
        *result = tail.result;
    return bytes.data();
}

const LiveControl* LiveWindow::Control(int id) const
{
    for (const LiveControl& control : controls)
        if (control.id == id)
            return &control;
    return nullptr;
}

LiveWindow ReadLiveWindow(DWORD pid, HWND window)
{
    LiveWindow live;
    InsideView view(pid, window);
    char handle[16];
    wsprintfA(handle, "%lX", (DWORD)(ULONG_PTR)window);
    std::istringstream lines(view.Call("Describe", handle));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string what;
        in >> what;
        if (what == "window") {
            live.read = true;
            in >> std::hex >> live.style >> live.exStyle >> std::dec >> live.window.left >> live.window.top >>
                live.window.right >> live.window.bottom;
        } else if (what == "client") {
            in >> live.client.x >> live.client.y >> live.clientSize.cx >> live.clientSize.cy;
        } else if (what == "work") {
            in >> live.work.left >> live.work.top >> live.work.right >> live.work.bottom;
        } else if (what == "base") {
            live.dialog = true;
            in >> live.base.cx >> live.base.cy;
        } else if (what == "owner") {
            DWORD owner = 0;
            in >> std::hex >> owner >> std::dec >> live.ownerClient.x >> live.ownerClient.y;
            live.owner = (HWND)(ULONG_PTR)owner;
        } else if (what == "bigicon") {
            in >> live.bigIcon;
        } else if (what == "font") {
            live.font = ParseFont(in);
        } else if (what == "control") {
            LiveControl c{};
            LONG width = 0, height = 0;
            in >> c.id >> c.cls >> std::hex >> c.style >> c.exStyle >> std::dec >> c.rect.left >> c.rect.top >> width >>
                height >> c.icon;
            c.rect.right = c.rect.left + width;
            c.rect.bottom = c.rect.top + height;
            c.font = ParseFont(in);
            live.controls.push_back(c);
        } else if (what == "tab") {
            for (int id; in >> id;)
                live.tabOrder.push_back(id);
        }
    }
    return live;
}

bool ListenForShellChanges(DWORD pid, HWND window, const std::string& logPath, const std::string& classKey)
{
    DeleteFileA(logPath.c_str());
    InsideView view(pid, window);
    DWORD registered = 0;
    view.Call("ListenForShellChanges", logPath + "\n" + classKey, &registered);
    return registered == 1;
}

std::vector<ShellChange> ShellChangesHeard(const std::string& logPath)
{
    std::vector<ShellChange> changes;
    std::istringstream in(ReadWholeFile(logPath));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t blank = line.find(' ');
        if (blank != std::string::npos)
            changes.push_back({(DWORD)strtoul(line.c_str(), nullptr, 16), line.substr(blank + 1)});
    }
    return changes;
}

}  // namespace wt
