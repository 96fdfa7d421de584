// Windows of other processes, their texts and buttons, and screenshots.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace wt {

// First visible top-level window of process pid with the class (null: any),
// waiting up to timeoutMs.
HWND WaitForWindow(DWORD pid, const char* className, DWORD timeoutMs = 10000);
std::vector<HWND> TopWindows(DWORD pid, bool visibleOnly = true);
std::string Text(HWND window);
std::string ItemText(HWND dialog, int id);
// Text of a message box's message (its static control with id 0xFFFF).
std::string MessageBoxText(HWND box);
// Clicks a button of another process's dialog and waits for it to react.
void Click(HWND dialog, int id);
bool WaitGone(HWND window, DWORD timeoutMs = 10000);

// Saves the window (or the whole screen when null) as a BMP under the
// screenshot folder; the test command converts them to PNG. Returns the path.
std::string Screenshot(HWND window, const std::string& name);

}  // namespace wt
