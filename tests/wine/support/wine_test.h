// Helpers for the tests that run under Wine: installation folders, the real
// executable as a child process, windows of other processes, registry
// snapshots and screenshots.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace wt {

// Code-page 936 bytes of a UTF-8 literal, as the program sees its texts.
std::string Gbk(const char* utf8);
// A UTF-8 literal in the running ANSI code page.
std::string Acp(const char* utf8);

// A Unix path (from the test's environment) as Wine's Z: path.
std::string FromUnix(const std::string& unixPath);
std::string Env(const char* name);
// Folder of the release build and of the probe build (with test hooks).
std::string ReleaseDir();
std::string ProbeDir();

std::string Join(const std::string& folder, const std::string& name);
bool FileExists(const std::string& path);
bool WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool CopyOne(const std::string& from, const std::string& to);
void MakeDirs(const std::string& path);
// Deletes a folder tree, quietly.
void RemoveTree(const std::string& path);

enum class Build { Release, Probe };
// Makes an installation folder with Uninstall.exe of the given build and
// the stand-ins Molvane.exe and xqvext.dll (when built); returns its path.
std::string MakeInstallFolder(const std::string& folder, Build build = Build::Probe,
                              bool withShellExtension = true);

struct Child {
    PROCESS_INFORMATION pi{};
    bool started = false;
    DWORD Wait(DWORD ms);  // exit code, or STILL_ACTIVE after the time-out
    void Kill();
    ~Child();
};
// Starts commandLine with the given current folder (empty: inherit).
bool Start(Child& child, const std::string& commandLine, const std::string& folder = "");
// Runs to the end; returns the exit code or STILL_ACTIVE (killed) after timeout.
DWORD Run(const std::string& commandLine, const std::string& folder = "", DWORD timeoutMs = 30000);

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

// Registry values below a key, all levels: "sub\\key" -> name -> (type, bytes).
struct RegValue {
    DWORD type;
    std::string data;
    bool operator==(const RegValue& o) const { return type == o.type && data == o.data; }
};
using RegSnapshot = std::map<std::string, std::map<std::string, RegValue>>;
// Keys are listed in lower case (the registry ignores case); a key without
// values is listed with an empty map.
RegSnapshot Snapshot(HKEY root, const std::string& path);
bool KeyExists(HKEY root, const std::string& path);
bool ReadValue(HKEY root, const std::string& path, const std::string& name, RegValue* out);
std::string ReadString(HKEY root, const std::string& path, const std::string& name);
bool SetString(HKEY root, const std::string& path, const std::string& name, const std::string& text);
bool SetDword(HKEY root, const std::string& path, const std::string& name, DWORD value);
void DeleteTree(HKEY root, const std::string& path);
// Differences between two snapshots, one line each, for failure messages.
std::string Diff(const RegSnapshot& before, const RegSnapshot& after);

}  // namespace wt
