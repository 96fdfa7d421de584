#include "inside_view.h"

#include <tlhelp32.h>

#include <sstream>

#include "files.h"
#include "processes.h"

namespace wt {

namespace {

enum { BlockSize = 65536 };

std::string ReaderPath() { return Join(TestBinaryFolder(), "inside_view.dll"); }

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

// The base address of the module named like the file in process pid.
DWORD RemoteModule(DWORD pid, const std::string& name)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    MODULEENTRY32 entry{};
    entry.dwSize = sizeof entry;
    DWORD base = 0;
    for (BOOL more = Module32First(snapshot, &entry); more && !base; more = Module32Next(snapshot, &entry))
        if (lstrcmpiA(entry.szModule, name.c_str()) == 0 || lstrcmpiA(BaseName(entry.szExePath).c_str(), name.c_str()) == 0)
            base = (DWORD)(ULONG_PTR)entry.modBaseAddr;
    CloseHandle(snapshot);
    return base;
}

// Where a function of this process lies in the same module of process pid.
DWORD RemoteAddress(DWORD pid, FARPROC function)
{
    HMODULE module = nullptr;
    char path[MAX_PATH] = "";
    if (!function ||
        !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCSTR)function, &module) ||
        !GetModuleFileNameA(module, path, sizeof path))
        return 0;
    DWORD base = RemoteModule(pid, BaseName(path));
    return base ? base + (DWORD)((ULONG_PTR)function - (ULONG_PTR)module) : 0;
}

// The face comes as hex digits because a blank in the name would end the >> extraction:
// "5461686F6D61" gives "Tahoma". A lone "-" returns the defaults, with own false.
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

InsideView::InsideView(DWORD pid)
{
    process_ = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
    if (!process_)
        return;
    remote_ = RemoteModule(pid, "inside_view.dll");
    if (remote_)
        return;
    std::string path = ReaderPath();
    void* name = VirtualAllocEx(process_, nullptr, path.size() + 1, MEM_COMMIT, PAGE_READWRITE);
    if (!name)
        return;
    DWORD loadLibrary = RemoteAddress(pid, GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA"));
    if (loadLibrary && WriteProcessMemory(process_, name, path.c_str(), path.size() + 1, nullptr))
        remote_ = RunThread(loadLibrary, (DWORD)(ULONG_PTR)name, 15000);
    if (remote_ == STILL_ACTIVE) {
        remote_ = 0;
        return;  // the name stays: the loader may still read it
    }
    VirtualFreeEx(process_, name, 0, MEM_RELEASE);
}

InsideView::~InsideView()
{
    if (process_)
        CloseHandle(process_);
}

// Wine makes a thread in another process by a call it queues to that
// process: a thread waiting in the server takes it from its wait, one that
// runs is interrupted by a signal and makes the thread from the handler.
// Interrupted in malloc (the program loading a font for its first paint),
// the handler's pthread_create waits for the lock its own thread holds: the
// program hangs, and CreateRemoteThread with it, without a time-out. So the
// thread is asked for only once the program waits for input (a program
// without a message queue has nothing to wait for).
DWORD InsideView::RunThread(DWORD startAddress, DWORD argument, DWORD timeoutMs)
{
    if (WaitForInputIdle(process_, timeoutMs) == WAIT_TIMEOUT)
        return 0;
    HANDLE thread = CreateRemoteThread(process_, nullptr, 0, (LPTHREAD_START_ROUTINE)(ULONG_PTR)startAddress,
                                       (LPVOID)(ULONG_PTR)argument, 0, nullptr);
    if (!thread)
        return 0;
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(thread, timeoutMs) == WAIT_OBJECT_0)
        GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    return code;
}

std::string InsideView::Call(const char* routine, const std::string& request, DWORD* result, DWORD timeoutMs)
{
    if (result)
        *result = 0;
    static HMODULE local = LoadLibraryA(ReaderPath().c_str());
    FARPROC function = local ? GetProcAddress(local, routine) : nullptr;
    if (!remote_ || !function || request.size() >= BlockSize)
        return "";
    DWORD start = remote_ + (DWORD)((ULONG_PTR)function - (ULONG_PTR)local);
    char* block = (char*)VirtualAllocEx(process_, nullptr, BlockSize, MEM_COMMIT, PAGE_READWRITE);
    if (!block)
        return "";
    std::string reply;
    DWORD code = STILL_ACTIVE;
    if (WriteProcessMemory(process_, block, request.c_str(), request.size() + 1, nullptr))
        code = RunThread(start, (DWORD)(ULONG_PTR)block, timeoutMs);
    if (code == STILL_ACTIVE)
        return "";  // the block stays: the routine may still use it
    std::vector<char> bytes(BlockSize);
    if (ReadProcessMemory(process_, block, bytes.data(), bytes.size(), nullptr)) {
        bytes.back() = '\0';
        reply = bytes.data();
    }
    VirtualFreeEx(process_, block, 0, MEM_RELEASE);
    if (result)
        *result = code;
    return reply;
}

// With duplicate ids the first in window order wins. The pointer is into controls and lives no
// longer than they do.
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
    InsideView view(pid);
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

bool ListenForShellChanges(DWORD pid, const std::string& logPath, const std::string& classKey)
{
    DeleteFileA(logPath.c_str());
    InsideView view(pid);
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
        // Only the first blank splits, so a value may hold blanks itself: "00000800 a b" gives
        // event 0x800 and "a b". A line without a blank is skipped.
        size_t blank = line.find(' ');
        if (blank != std::string::npos)
            changes.push_back({(DWORD)strtoul(line.c_str(), nullptr, 16), line.substr(blank + 1)});
    }
    return changes;
}

}  // namespace wt
