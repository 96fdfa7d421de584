// Programs the tests start: the real executable, tools, and the test
// binary itself as a child.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace wt {

// A started program, ended with its test if it still runs. When the test
// has failed by then, the test's output says how the program had ended.
struct Child {
    PROCESS_INFORMATION pi{};
    bool started = false;
    std::string commandLine;
    DWORD Wait(DWORD ms);  // exit code, or STILL_ACTIVE after the time-out
    void Kill();
    ~Child();
};
// Starts commandLine with the given current folder (empty: inherit).
bool Start(Child& child, const std::string& commandLine, const std::string& folder = "");
// Runs to the end; returns the exit code or STILL_ACTIVE (killed) after timeout.
DWORD Run(const std::string& commandLine, const std::string& folder = "", DWORD timeoutMs = 30000);

// The running test binary.
std::string TestBinaryPath();
std::string TestBinaryFolder();

using Environment = std::vector<std::pair<std::string, std::string>>;
struct ChildRun {
    DWORD exitCode;      // STILL_ACTIVE when it had to be killed, -1 when it did not start
    std::string output;  // what it printed
};
// Runs a test binary (this one or a copy of it) on the tests that filter
// names, from folder (empty: inherit), with extra environment variables for
// the child only, to its end or the time-out. Its output passes through
// "child-output.txt" in folder (or the temporary folder).
ChildRun RunTestBinary(const std::string& binary, const std::string& filter, const std::string& folder = "",
                       const Environment& environment = {}, DWORD timeoutMs = 600000);

// The ids of the running processes whose executable is exeName.
std::vector<DWORD> ProcessIdsNamed(const char* exeName);
// Ends the process and waits until it is gone.
void EndProcess(DWORD pid);

// Ends the processes of the shell's folder windows (Wine starts one
// explorer process for each folder it opens; the desktop's own explorer
// stays) and waits until they are gone. Closing their windows is not
// enough: a folder window whose process is still starting comes up later
// and holds files of the folder it shows, which then cannot be deleted.
void EndFolderWindowProcesses();

}  // namespace wt
