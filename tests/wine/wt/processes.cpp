/*
 * Starts child programs, waits for them with a time limit and ends those that overrun; it also
 * finds and ends processes by executable name. Start fills a Child, whose destructor kills the
 * program if it still runs and closes both handles, so a test that returns early does not leave it
 * behind. Run wraps this for a single command, while RunTestBinary creates its process itself,
 * with redirected output. TerminateProcess returns before the process is gone, so each use is
 * followed by a wait of up to five seconds.
 */
#include "wine/wt/processes.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <tlhelp32.h>

#include <algorithm>

#include "wine/wt/files.h"

namespace wt {

DWORD Child::Wait(DWORD ms)
{
    // Without a started process there is no handle to wait on; -1 also keeps this case apart from
    // STILL_ACTIVE.
    if (!started)
        return (DWORD)-1;
    WaitForSingleObject(pi.hProcess, ms);
    // The result of the wait is not needed: for a process that still runs, GetExitCodeProcess
    // itself reports STILL_ACTIVE (259).
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(pi.hProcess, &code);
    return code;
}

void Child::Kill()
{
    // Wait(0) only polls, so a program that has already ended is left alone and keeps its own exit
    // code.
    if (started && Wait(0) == STILL_ACTIVE) {
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 5000);
    }
}

Child::~Child()
{
    if (started) {
        if (::testing::Test::HasFailure()) {
            // Read before Kill, which would replace the state of a running program with exit code
            // 1.
            DWORD code = Wait(0);
            if (code == STILL_ACTIVE)
                printf("[   NOTE   ] %s was still running; it is ended now\n", commandLine.c_str());
            else
                printf("[   NOTE   ] %s had ended with %lu (0x%lX)\n", commandLine.c_str(), code, code);
            fflush(stdout);
        }
        Kill();
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
}

bool Start(Child& child, const std::string& commandLine, const std::string& folder)
{
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // CreateProcessA takes a non-const command line, so it gets a copy. As no application name is
    // passed, the program is the first token of the line, and a path with spaces must come quoted.
    std::string line = commandLine;
    child.commandLine = commandLine;
    child.started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                                   folder.empty() ? nullptr : folder.c_str(), &si, &child.pi) != 0;
    return child.started;
}

DWORD Run(const std::string& commandLine, const std::string& folder, DWORD timeoutMs)
{
    Child child;
    if (!Start(child, commandLine, folder))
        return (DWORD)-1;
    DWORD code = child.Wait(timeoutMs);
    // Kill ends the process with 1, but code keeps STILL_ACTIVE: that is how the caller learns of
    // the time-out.
    if (code == STILL_ACTIVE)
        child.Kill();
    return code;
}

std::string TestBinaryPath()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // A returned length equal to the buffer size means the path was cut off; that gives an empty
    // string, as does a failure (0).
    return std::string(path, n < sizeof path ? n : 0);
}

std::string TestBinaryFolder()
{
    std::string path = TestBinaryPath();
    return path.substr(0, path.find_last_of('\\'));
}

ChildRun RunTestBinary(const std::string& binary, const std::string& filter, const std::string& folder,
                       const Environment& environment, DWORD timeoutMs)
{
    ChildRun run{(DWORD)-1, std::string()};
    std::string outputFolder = folder;
    if (outputFolder.empty()) {
        char temp[MAX_PATH];
        DWORD n = GetTempPathA(sizeof temp, temp);
        outputFolder = std::string(temp, n < sizeof temp ? n : 0);
    }
    std::string outputPath = Join(outputFolder, "child-output.txt");
    // The child can write to the file only if the handle is inheritable and CreateProcessA below
    // is told to inherit handles; both are needed.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    // The null environment passed to CreateProcessA gives the child a copy of this process's
    // variables at that moment, so they are set just before it and deleted right after.
    for (auto& [name, value] : environment)
        SetEnvironmentVariableA(name.c_str(), value.c_str());
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = output;
    si.hStdError = output;
    std::string line = "\"" + binary + "\" --gtest_filter=" + filter;
    PROCESS_INFORMATION pi{};
    BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  folder.empty() ? nullptr : folder.c_str(), &si, &pi);
    for (auto& [name, value] : environment)
        SetEnvironmentVariableA(name.c_str(), nullptr);
    // This closes the parent's handle only; the child writes on through its inherited one.
    CloseHandle(output);
    if (!started) {
        run.output = "cannot start " + line;
        return run;
    }
    if (WaitForSingleObject(pi.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        // Ending the child with STILL_ACTIVE as its exit code makes the GetExitCodeProcess below
        // report the time-out in run.exitCode, with no separate flag.
        TerminateProcess(pi.hProcess, STILL_ACTIVE);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    GetExitCodeProcess(pi.hProcess, &run.exitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    run.output = ReadWholeFile(outputPath);
    DeleteFileA(outputPath.c_str());
    return run;
}

std::vector<DWORD> ProcessIdsNamed(const char* exeName)
{
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return ids;
    PROCESSENTRY32 entry;
    // Process32First fails unless dwSize is set first.
    entry.dwSize = sizeof entry;
    for (BOOL ok = Process32First(snapshot, &entry); ok; ok = Process32Next(snapshot, &entry))
        if (lstrcmpiA(entry.szExeFile, exeName) == 0)
            ids.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return ids;
}

void EndProcess(DWORD pid)
{
    // SYNCHRONIZE is what permits the wait below; the right to terminate alone does not. If the
    // process cannot be opened, for instance because it has already gone, nothing is done.
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (!process)
        return;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
}

void EndFolderWindowProcesses()
{
    std::vector<DWORD> keep;
    // The owners of the desktop, taskbar and Progman windows are spared. A window that does not
    // exist is skipped, and one process owning several is merely listed more than once.
    for (HWND window : {GetDesktopWindow(), FindWindowA("Shell_TrayWnd", NULL), FindWindowA("Progman", NULL)}) {
        DWORD owner = 0;
        if (window && GetWindowThreadProcessId(window, &owner))
            keep.push_back(owner);
    }
    for (DWORD id : ProcessIdsNamed("explorer.exe")) {
        if (std::find(keep.begin(), keep.end(), id) != keep.end())
            continue;
        EndProcess(id);
    }
}

}  // namespace wt
