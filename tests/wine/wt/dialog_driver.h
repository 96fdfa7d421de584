// Driving the program's dialogs from the test process as a person would:
// buttons pressed, keys typed, the probe log read back.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wine/wt/wine_test.h"

namespace wt {

// First visible dialog of process pid that holds a control with this id
// and none with the id `without` (0: no such condition).
HWND WaitForDialogWith(DWORD pid, int controlId, DWORD timeoutMs = 15000, int without = 0);
// Presses a button (check boxes toggle) and waits until the dialog handled it.
void Press(HWND dialog, int id);
// Presses a button without waiting, for buttons that open a modal dialog.
void PressLater(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);
bool IsEnabled(HWND dialog, int id);
// Types a key into the dialog through the real keyboard input, once the
// dialog is the foreground window (a failure of the test if it never is).
void TypeKey(HWND dialog, WORD virtualKey);
// Asks for the window to be closed, as its close box does.
void CloseBox(HWND window);

// Points MOLVANE_TEST_LOG of the child processes started from now on at a
// fresh file and returns its path.
std::string FreshTestLog(const std::string& path);
std::vector<std::string> LogLines(const std::string& path);
// Lines that begin with the event name and a blank, the detail of each.
std::vector<std::string> LogDetails(const std::string& path, const std::string& event);

// Visible top-level windows of other processes than this one.
std::vector<HWND> ForeignWindows();
// Waits for a new one of them (not in ignored) with this class and title.
HWND WaitForForeignWindow(const char* className, const std::string& title, const std::vector<HWND>& ignored,
                          DWORD timeoutMs = 15000);
// Waits for a message box of another process (winhlp32 asking for the
// missing help file) and answers it with No; false when none came.
bool DismissForeignBox(DWORD timeoutMs);

// Presses the Help button (id 9) and then F1 in the dialog, answering
// the help viewer each time, and returns the help topics the probe log
// holds by then.
std::vector<std::string> HelpTopicsOpened(HWND dialog, const std::string& log, DWORD viewerTimeoutMs = 15000);

// Ends the visible top-level windows of processes other than this one and
// pid (help viewers and folder windows opened on the program's behalf),
// and the processes of folder windows still on their way.
void CloseOtherWindows(DWORD pid);

// The program's dialog icon as a window of process pid shows it: held as its
// big icon (the icon group XQVICON, as the window's own process names it)
// and drawn in its caption.
::testing::AssertionResult ShowsProgramIcon(DWORD pid, HWND window);

// The setup dialog's check boxes and where each choice is stored below
// HKEY_CURRENT_USER\Software\Molvane (ISO: never stored, name null).
struct OptionBox {
    int id;
    const char* subKey;
    const char* name;
};
extern const OptionBox OptionBoxes[18];
// The table above against the program: the archive types' boxes against
// its rows (ArchiveTypes), and, given the setup dialog, every box against
// the dialog's check boxes in template order.
::testing::AssertionResult SameOptionBoxes(HWND setupDialog = nullptr);
// The option values stored now, as "sub-key\\name" -> number; also the
// never-stored ISO "Set" if it exists, so that tests can see it does not.
std::map<std::string, DWORD> StoredOptionValues();

// A run of the executable in setup mode, started from its folder.
struct SetupRun {
    std::string folder;
    Child child;
    bool Start(const std::string& installFolder, const std::string& switches = "/setup",
               const std::string& currentFolder = "");
    DWORD Pid() const { return child.pi.dwProcessId; }
    HWND SetupDialog(DWORD timeoutMs = 15000);       // the one with button 5119
    HWND CompletionDialog(DWORD timeoutMs = 15000);  // the one with banner 5107
    HWND ContextItemsDialog(DWORD timeoutMs = 15000);  // the one with box 109
};

}  // namespace wt
