/*
 * Gives the suites their tools for driving a program and checking what it left behind: text
 * conversion, files, child processes, windows, screenshots and the registry. The pieces chain:
 * MakeInstallFolder lays out the files, Start launches a child, WaitForWindow finds its window by
 * process id, and Text and Click work on that window. Registry effects show up by taking one
 * Snapshot before and one after and passing both to Diff. Nothing here raises a test failure;
 * helpers that report trouble do so through their return value, which the caller has to check.
 */
#include "wine_test.h"

#include <shellapi.h>
#include <stdio.h>

#include <algorithm>

namespace wt {

// Goes through UTF-16, as Windows has no direct conversion between two code pages. Each step calls
// the API twice, first for the size and then for the data.
static std::string Convert(const char* utf8, UINT codePage)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], n);
    int m = WideCharToMultiByte(codePage, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(m, '\0');
    WideCharToMultiByte(codePage, 0, wide.c_str(), -1, &out[0], m, nullptr, nullptr);
    // The length -1 made both sizes count the terminating NUL, which must not stay inside the
    // std::string: "ab" gives m = 3 and is cut to 2.
    out.resize(m > 0 ? m - 1 : 0);
    return out;
}

std::string Gbk(const char* utf8) { return Convert(utf8, 936); }
std::string Acp(const char* utf8) { return Convert(utf8, CP_ACP); }

std::string Env(const char* name)
{
    char buffer[4096];
    DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    // For a value that does not fit, n is the size needed and the buffer is not usable, so such a
    // value reads as empty, just like an unset one.
    return (n && n < sizeof buffer) ? std::string(buffer, n) : std::string();
}

// Wine maps drive Z: to the Unix root, so "/tmp/a" becomes "Z:\tmp\a". The path must be absolute
// for the result to be.
std::string FromUnix(const std::string& unixPath)
{
    std::string out = "Z:" + unixPath;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

std::string ReleaseDir() { return FromUnix(Env("MOLVANE_OUT_DIR")); }
std::string ProbeDir() { return FromUnix(Env("MOLVANE_PROBE_DIR")); }

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '\\')
        return folder + name;
    return folder + "\\" + name;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // too, because buffered bytes may only reach the disk there.
    return fclose(f) == 0 && ok;
}

// A file that cannot be opened and an empty file both give an empty string; use FileExists to tell
// them apart.
std::string ReadFile(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return std::string();
    std::string out;
    char buffer[8192];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    fclose(f);
    return out;
}

bool CopyOne(const std::string& from, const std::string& to) { return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0; }

void MakeDirs(const std::string& path)
{
    // Starts at 3 to step over the drive prefix. For "Z:\a\b" it creates "Z:\a" at i = 4 and the
    // full path at i = 6; folders that already exist just make the call fail, which is ignored.
    for (size_t i = 3; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '\\')
            CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
}

void RemoveTree(const std::string& path)
{
    std::string list = path;
    // pFrom is a list of names ended by an empty one, so it needs two NULs: this one and the one
    // c_str() adds.
    list.push_back('\0');
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = list.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    SHFileOperationA(&op);
}

// The build selects only where Uninstall.exe comes from; the program and the shell extension are
// taken from the release folder in both cases.
std::string MakeInstallFolder(const std::string& folder, Build build, bool withShellExtension)
{
    MakeDirs(folder);
    std::string from = build == Build::Release ? ReleaseDir() : ProbeDir();
    CopyOne(Join(from, "Uninstall.exe"), Join(folder, "Uninstall.exe"));
    CopyOne(Join(ReleaseDir(), "Molvane.exe"), Join(folder, "Molvane.exe"));
    if (withShellExtension)
        CopyOne(Join(ReleaseDir(), "xqvext.dll"), Join(folder, "xqvext.dll"));
    return folder;
}

// Returns the exit code, STILL_ACTIVE if the process is still running after ms, or (DWORD)-1 if it
// was never started. Wait(0) is therefore a plain poll, which Kill relies on.
DWORD Child::Wait(DWORD ms)
{
    if (!started)
        return (DWORD)-1;
    WaitForSingleObject(pi.hProcess, ms);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(pi.hProcess, &code);
    return code;
}

void Child::Kill()
{
    if (started && Wait(0) == STILL_ACTIVE) {
        TerminateProcess(pi.hProcess, 1);
        // TerminateProcess only starts the termination. Waiting for it to finish matters to
        // callers that go on to delete the files the process had open.
        WaitForSingleObject(pi.hProcess, 5000);
    }
}

Child::~Child()
{
    if (started) {
        Kill();
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
}

bool Start(Child& child, const std::string& commandLine, const std::string& folder)
{
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // CreateProcessA takes a writable command line, so it gets a copy of its own.
    std::string line = commandLine;
    child.started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                                   folder.empty() ? nullptr : folder.c_str(), &si, &child.pi) != 0;
    return child.started;
}

DWORD Run(const std::string& commandLine, const std::string& folder, DWORD timeoutMs)
{
    Child child;
    if (!Start(child, commandLine, folder))
        return (DWORD)-1;
    // The code is read before the kill, so a timeout reaches the caller as STILL_ACTIVE and not as
    // the 1 that Kill passes on.
    DWORD code = child.Wait(timeoutMs);
    if (code == STILL_ACTIVE)
        child.Kill();
    return code;
}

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
    // TRUE keeps EnumWindows going; a FALSE here would end the search at the first window.
    return TRUE;
}

std::vector<HWND> TopWindows(DWORD pid, bool visibleOnly)
{
    std::vector<HWND> out;
    FindArgs args{pid, visibleOnly, &out};
    EnumWindows(CollectWindow, (LPARAM)&args);
    return out;
}

// Looks at least once, even with a timeout of 0. A null className accepts the process's first
// listed window; otherwise the class is compared without regard to case.
HWND WaitForWindow(DWORD pid, const char* className, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    do {
        for (HWND w : TopWindows(pid)) {
            char cls[256];
            GetClassNameA(w, cls, sizeof cls);
            if (!className || lstrcmpiA(cls, className) == 0)
                return w;
        }
        // Elapsed time is an unsigned difference, so it stays right when the tick counter wraps to
        // 0 during the wait.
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

// Sends the dialog the notification a pressed button would send, with no mouse or focus involved.
// SendMessageA returns only when the dialog has handled it, so a handler that opens a modal box
// holds the caller until that box closes.
void Click(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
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

// Copies from the screen, not from the window itself, so anything lying over the window is in the
// picture too. A null window takes the whole primary screen. Returns the path of the file, or an
// empty string if the area is empty or the write fails.
std::string Screenshot(HWND window, const std::string& name)
{
    std::string folder = FromUnix(Env("MOLVANE_SCREENSHOT_DIR"));
    MakeDirs(folder);
    RECT r;
    if (window) {
        GetWindowRect(window, &r);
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
    // A positive height makes the rows run bottom-up, the usual order in a BMP file, so the bits
    // can be written out as they are.
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    // Bitmap rows are padded to a multiple of 4 bytes: at w = 5 the 15 bytes of pixels take a
    // stride of 16.
    int stride = ((w * 3 + 3) / 4) * 4;
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
    fh.bfSize = fh.bfOffBits + stride * h;
    std::string bytes((const char*)&fh, sizeof fh);
    bytes.append((const char*)&bi.bmiHeader, sizeof bi.bmiHeader);
    // The pixels belong to the bitmap, so they must be copied before DeleteObject frees them.
    bytes.append((const char*)bits, (size_t)stride * h);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    std::string path = Join(folder, name + ".bmp");
    return WriteFile(path, bytes) ? path : std::string();
}

bool KeyExists(HKEY root, const std::string& path)
{
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool ReadValue(HKEY root, const std::string& path, const std::string& name, RegValue* out)
{
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    // The first query has no buffer and only fetches the size. The data is kept raw, including any
    // NUL stored with a string; ReadString strips those.
    LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
        out->data.assign(size, '\0');
        rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, (BYTE*)&out->data[0], &size);
        out->data.resize(size);
        out->type = type;
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

std::string ReadString(HKEY root, const std::string& path, const std::string& name)
{
    RegValue v;
    if (!ReadValue(root, path, name, &v))
        return "<missing>";
    std::string s = v.data;
    while (!s.empty() && s.back() == '\0')
        s.pop_back();
    return s;
}

bool SetString(HKEY root, const std::string& path, const std::string& name, const std::string& text)
{
    HKEY key;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The size of a REG_SZ value includes its terminating NUL, hence the + 1.
    LONG rc = RegSetValueExA(key, name.c_str(), 0, REG_SZ, (const BYTE*)text.c_str(), (DWORD)text.size() + 1);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

bool SetDword(HKEY root, const std::string& path, const std::string& name, DWORD value)
{
    HKEY key;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    LONG rc = RegSetValueExA(key, name.c_str(), 0, REG_DWORD, (const BYTE*)&value, 4);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// Deletes the children first, because NT-family systems refuse to delete a key that still has
// subkeys. The enumeration stays at index 0 since each deletion moves the remaining keys down; a
// rising index would skip every second one.
void DeleteTree(HKEY root, const std::string& path)
{
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | KEY_WRITE, &key) == ERROR_SUCCESS) {
        char name[512];
        for (;;) {
            DWORD n = sizeof name;
            if (RegEnumKeyExA(key, 0, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            DeleteTree(key, name);
        }
        RegCloseKey(key);
    }
    RegDeleteKeyA(root, path.c_str());
}

// Registry key names ignore case, so paths are lowered to make the same key match in two
// snapshots.
static std::string Lower(std::string s)
{
    CharLowerBuffA(&s[0], (DWORD)s.size());
    return s;
}

static void SnapshotInto(HKEY key, const std::string& path, RegSnapshot& out)
{
    // Creates the entry even for a key without values, so that Diff can still see the key come or
    // go.
    auto& values = out[Lower(path)];
    for (DWORD i = 0;; ++i) {
        char name[16384];
        DWORD nameSize = sizeof name, type = 0, size = 0;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        std::string data(size, '\0');
        // The sizing call above replaced nameSize with the length of the name, so the full buffer
        // size has to be restored before the second call.
        nameSize = sizeof name;
        RegEnumValueA(key, i, name, &nameSize, nullptr, &type, (BYTE*)&data[0], &size);
        data.resize(size);
        values[std::string(name, nameSize)] = RegValue{type, data};
    }
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD n = sizeof name;
        if (RegEnumKeyExA(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY sub;
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            SnapshotInto(sub, path.empty() ? std::string(name) : path + "\\" + name, out);
            RegCloseKey(sub);
        }
    }
}

// A key that does not exist gives an empty snapshot, so a later Diff lists everything created
// under it as added.
RegSnapshot Snapshot(HKEY root, const std::string& path)
{
    RegSnapshot out;
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        SnapshotInto(key, path, out);
        RegCloseKey(key);
    }
    return out;
}

static std::string Show(const RegValue& v)
{
    char head[32];
    snprintf(head, sizeof head, "type %lu: ", (unsigned long)v.type);
    std::string s = head;
    // Reading the bytes as unsigned keeps high ones short: 0xE9 prints as \xe9, where a signed
    // char would be widened to ffffffe9. A REG_SZ "ab" shows as "type 1: ab\x00".
    for (unsigned char c : v.data) {
        if (c >= 32 && c < 127) {
            s.push_back((char)c);
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            s += hex;
        }
    }
    return s;
}

// Returns one line per difference, marked "-" for gone, "+" for new and "~" for changed, and an
// empty string when nothing differs. A key that vanished gets a single line without its values,
// while a new key is followed by all of its values.
std::string Diff(const RegSnapshot& before, const RegSnapshot& after)
{
    std::string out;
    for (auto& [key, values] : before) {
        auto it = after.find(key);
        if (it == after.end()) {
            out += "- key " + key + "\n";
            continue;
        }
        for (auto& [name, value] : values) {
            auto v = it->second.find(name);
            if (v == it->second.end())
                out += "- " + key + " [" + name + "] " + Show(value) + "\n";
            else if (!(v->second == value))
                out += "~ " + key + " [" + name + "] " + Show(value) + " -> " + Show(v->second) + "\n";
        }
        for (auto& [name, value] : it->second)
            if (!values.count(name))
                out += "+ " + key + " [" + name + "] " + Show(value) + "\n";
    }
    for (auto& [key, values] : after)
        if (!before.count(key)) {
            out += "+ key " + key + "\n";
            for (auto& [name, value] : values)
                out += "+ " + key + " [" + name + "] " + Show(value) + "\n";
        }
    return out;
}

}  // namespace wt
