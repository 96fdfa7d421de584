/*
 * Drives a program's dialogs from the outside for the tests: windows are found by process id,
 * class, title or control id, answered with sent or posted messages, and checked through the
 * program's log, the registry and the screen. Waiting is done by polling against a tick count, and
 * a wait that runs out yields null or false, so callers have to test the result. The test log is
 * named through this process's environment, so FreshTestLog has to run before the program that
 * writes it is started. SetupRun builds on the same search to tell the dialogs of one setup
 * process apart.
 */
#include "wine/wt/dialog_driver.h"

#include "integration/options.h"
#include "wine/wt/inside_view.h"
#include "wine/wt/same_rows.h"
#include "wine/wt/wine_test.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>

namespace wt {

HWND WaitForDialogWith(DWORD pid, int controlId, DWORD timeoutMs, int without)
{
    // The unsigned difference of two tick counts stays right when the counter wraps: from
    // 0xFFFFFFF0 to 0x10 is 32 ms. The windows are looked at before the time is, so a timeout of 0
    // still makes one pass.
    DWORD start = GetTickCount();
    do {
        for (HWND w : TopWindows(pid)) {
            char cls[64];
            GetClassNameA(w, cls, sizeof cls);
            // Still visible once its controls are read: a dialog is hidden
            // before its controls are destroyed, so one on its way out that
            // has lost some of them already (the setup dialog without its
            // button 5119) is not taken for another (the completion dialog).
            if (lstrcmpA(cls, "#32770") == 0 && GetDlgItem(w, controlId) && !(without && GetDlgItem(w, without)) &&
                IsWindowVisible(w))
                return w;
        }
        Sleep(50);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

// Returns only once the dialog's thread has handled the click. A button that opens a modal dialog
// or ends the program would hold the test here; PressLater is for those.
void Press(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

void PressLater(HWND dialog, int id)
{
    // A missing button must not reach PostMessage: with a null window the message would land in
    // the calling thread's own queue.
    if (HWND button = GetDlgItem(dialog, id))
        PostMessageA(button, BM_CLICK, 0, 0);
}

// The third state of a three-state box counts as not checked.
bool IsChecked(HWND dialog, int id) { return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

bool IsEnabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

void TypeKey(HWND dialog, WORD virtualKey)
{
    // Typed keys go to the foreground window, so the dialog has to be it
    // first; a window that came up late may have taken its place.
    DWORD start = GetTickCount();
    while (GetForegroundWindow() != dialog && GetTickCount() - start < 5000) {
        SetForegroundWindow(dialog);
        Sleep(20);
    }
    // Without the foreground the key would go to whichever window has it, so the test is marked
    // failed and nothing is typed.
    if (GetForegroundWindow() != dialog) {
        ADD_FAILURE() << "the window never came to the foreground, so the key was not typed";
        return;
    }
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = virtualKey;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    // Press and release go in as one call, so no other input can fall between them.
    SendInput(2, keys, sizeof keys[0]);
    // The dialog's thread reads its input queue asynchronously.
    Sleep(300);
}

void CloseBox(HWND window) { PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

// Programs inherit the variable when they start; one already running keeps the log it was given.
// The variable stays set until the next call replaces it.
std::string FreshTestLog(const std::string& path)
{
    DeleteFileA(path.c_str());
    SetEnvironmentVariableA("MOLVANE_TEST_LOG", path.c_str());
    return path;
}

std::vector<std::string> LogLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::string all = ReadWholeFile(path), line;
    for (char c : all) {
        if (c == '\n') {
            // One carriage return before the line feed goes with it: "a\r\nb" gives "a" and "b".
            // Empty lines are kept, and a last line without a line feed counts too.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::vector<std::string> LogDetails(const std::string& path, const std::string& event)
{
    std::vector<std::string> out;
    // The space is part of the comparison, so for "WinHelp" the line "WinHelp 12" gives "12",
    // while "WinHelpX 12" and a bare "WinHelp" are passed over.
    for (const std::string& line : LogLines(path))
        if (line.compare(0, event.size() + 1, event + " ") == 0)
            out.push_back(line.substr(event.size() + 1));
    return out;
}

static BOOL CALLBACK CollectForeign(HWND window, LPARAM lp)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != GetCurrentProcessId() && IsWindowVisible(window))
        ((std::vector<HWND>*)lp)->push_back(window);
    return TRUE;
}

std::vector<HWND> ForeignWindows()
{
    std::vector<HWND> out;
    EnumWindows(CollectForeign, (LPARAM)&out);
    return out;
}

static bool HasClass(HWND window, const char* name)
{
    char cls[64] = "";
    GetClassNameA(window, cls, sizeof cls);
    return lstrcmpA(cls, name) == 0;
}

// Windows listed before the step under test can be passed as ignored, so that an older window of
// the same class and title is not taken for the new one.
HWND WaitForForeignWindow(const char* className, const std::string& title, const std::vector<HWND>& ignored,
                          DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    do {
        for (HWND window : ForeignWindows())
            if (HasClass(window, className) && Text(window) == title &&
                std::find(ignored.begin(), ignored.end(), window) == ignored.end())
                return window;
        Sleep(50);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

bool DismissForeignBox(DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    do {
        for (HWND box : ForeignWindows())
            if (HasClass(box, "#32770") && GetDlgItem(box, IDNO)) {
                PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
                // Waits for the box to go, so that a second call soon after does not find and
                // answer the same one.
                WaitGone(box, 5000);
                return true;
            }
        Sleep(50);
    } while (GetTickCount() - start < timeoutMs);
    return false;
}

// The windows of pid are spared; 0 owns none, so it spares no program. WM_CLOSE is only posted:
// windows may still be open on return.
void CloseOtherWindows(DWORD pid)
{
    for (HWND window : ForeignWindows()) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        // The desktop's own shell windows stay.
        if (owner != pid && !HasClass(window, "Shell_TrayWnd") && !HasClass(window, "Progman"))
            PostMessageA(window, WM_CLOSE, 0, 0);
    }
    // A folder window still starting has no window to close yet.
    EndFolderWindowProcesses();
}

std::vector<std::string> HelpTopicsOpened(HWND dialog, const std::string& log, DWORD viewerTimeoutMs)
{
    PressLater(dialog, IDHELP);
    // The button's box has to go before F1 is typed, since it could hold the foreground. When no
    // box comes, each of the two waits runs its full time.
    DismissForeignBox(viewerTimeoutMs);
    TypeKey(dialog, VK_F1);
    DismissForeignBox(viewerTimeoutMs);
    // Returns what the whole log holds, so a log used for an earlier dialog brings its topics
    // along.
    return LogDetails(log, "WinHelp");
}

// The icon's strap is the one yellow thing in the caption.
static bool CaptionShowsYellow(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    int captionBottom = r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
    HDC screen = GetDC(nullptr);
    bool found = false;
    for (int y = r.top; y < captionBottom && !found; ++y)
        for (int x = r.left; x < r.left + 40 && !found; ++x) {
            COLORREF c = GetPixel(screen, x, y);
            // Low blue sets yellow apart from white: (255, 220, 0) passes, (255, 255, 255) does
            // not. GetPixel's failure value, 0xFFFFFFFF, reads as white and so never matches.
            found = GetRValue(c) > 180 && GetGValue(c) > 150 && GetBValue(c) < 100;
        }
    ReleaseDC(nullptr, screen);
    return found;
}

// A window that has just come up may not have drawn its caption yet: the
// frame is drawn again, and the screen read until it shows the icon.
static bool CaptionShowsIcon(HWND window, DWORD timeoutMs = 5000)
{
    RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    DWORD start = GetTickCount();
    while (!CaptionShowsYellow(window)) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(50);
    }
    return true;
}

::testing::AssertionResult ShowsProgramIcon(DWORD pid, HWND window)
{
    // The icon held and the icon drawn are checked separately, so the failure text tells which one
    // is wrong.
    std::string held = ReadLiveWindow(pid, window).bigIcon;
    if (held != "XQVICON")
        return ::testing::AssertionFailure() << "the big icon held is " << held << ", not XQVICON";
    if (!CaptionShowsIcon(window))
        return ::testing::AssertionFailure() << "the caption does not show the icon";
    return ::testing::AssertionSuccess();
}

// The first twelve rows follow the order of ArchiveTypes, which SameOptionBoxes compares them
// with. StoredOptionValues reads a null name as "Set".
const OptionBox OptionBoxes[18] = {
    {5101, "Setup\\.xqv", "Set"},        {5102, "Setup\\.zip", "Set"},         {5103, "Setup\\.cab", "Set"},
    {5104, "Setup\\.arj", "Set"},        {5105, "Setup\\.lzh", "Set"},         {5106, "Setup\\.ace", "Set"},
    {5107, "Setup\\.tar", "Set"},        {5108, "Setup\\.gz", "Set"},          {5109, "Setup\\.uue", "Set"},
    {5110, "Setup\\.bz2", "Set"},        {5111, "Setup\\.jar", "Set"},         {5112, "Setup\\.iso", nullptr},
    {5113, "Setup\\Links", "Desktop"},   {5114, "Setup\\Links", "StartMenu"},  {5115, "Setup\\Links", "Programs"},
    {5116, "Setup", "ShellExt"},          {5117, "Setup", "CascadedMenu"},       {5118, "Setup", "MenuIcons"},
};

::testing::AssertionResult SameOptionBoxes(HWND setupDialog)
{
    std::vector<std::string> tests, program;
    for (const OptionBox& box : OptionBoxes)
        if (strncmp(box.subKey, "Setup\\.", 7) == 0)
            tests.push_back(std::to_string(box.id) + " " + box.subKey);
    for (const ArchiveType& type : ArchiveTypes)
        program.push_back(std::to_string(type.box) + " Setup\\" + type.extensions);
    ::testing::AssertionResult types = SameRows("archive types' check boxes", tests, program);
    // Without a dialog only the two tables are compared.
    if (!types || !setupDialog)
        return types;
    std::vector<int> ids;
    for (const OptionBox& box : OptionBoxes)
        ids.push_back(box.id);
    return SameRows("setup dialog's check boxes", ids, CheckBoxIds(setupDialog));
}

std::map<std::string, DWORD> StoredOptionValues()
{
    std::map<std::string, DWORD> out;
    for (const OptionBox& box : OptionBoxes) {
        std::string name = box.name ? box.name : "Set";
        RegValue v;
        if (ReadValue(HKEY_CURRENT_USER, std::string("Software\\Molvane\\") + box.subKey, name, &v)) {
            // Marks a value that exists but is not a four-byte REG_DWORD. A value that does not
            // exist gets no entry at all, which indexing the map would show as 0.
            DWORD number = 0xDEADBEEF;
            if (v.type == REG_DWORD && v.data.size() == 4)
                memcpy(&number, v.data.data(), 4);
            out[std::string(box.subKey) + "\\" + name] = number;
        }
    }
    return out;
}

bool SetupRun::Start(const std::string& installFolder, const std::string& switches, const std::string& currentFolder)
{
    folder = installFolder;
    std::string line = "\"" + Join(folder, "Uninstall.exe") + "\" " + switches;
    // The qualifier is needed: inside the class, plain Start names this member.
    return wt::Start(child, line, currentFolder.empty() ? folder : currentFolder);
}

HWND SetupRun::SetupDialog(DWORD timeoutMs) { return WaitForDialogWith(Pid(), 5119, timeoutMs); }
// Control 5107 is in the setup dialog as well, as the .tar box, so the absence of 5119 is what
// tells the completion dialog from it.
HWND SetupRun::CompletionDialog(DWORD timeoutMs) { return WaitForDialogWith(Pid(), 5107, timeoutMs, 5119); }
HWND SetupRun::ContextItemsDialog(DWORD timeoutMs) { return WaitForDialogWith(Pid(), 109, timeoutMs); }

}  // namespace wt
