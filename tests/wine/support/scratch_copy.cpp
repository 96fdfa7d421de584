#include "scratch_copy.h"

#include <gtest/gtest.h>

#include "wine_test.h"

namespace wt {

static const char CopyMarker[] = "MOLVANE_SCRATCH_COPY";

bool InScratchCopy() { return !Env(CopyMarker).empty(); }

static std::string CurrentTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

std::string ScratchFolder()
{
    std::string name = CurrentTestName();
    // Parameterized tests have slashes in their names: "Suite/Case.Runs/0" becomes
    // "Suite_Case.Runs_0", one folder instead of nested ones.
    for (char& c : name)
        if (c == '/' || c == '\\')
            c = '_';
    return "C:\\scratch\\" + name;
}

static std::string ModuleFile()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, n < sizeof path ? n : 0);
}

ScratchRun RunInScratchCopy(const std::vector<std::pair<std::string, std::string>>& environment, DWORD timeoutMs)
{
    ScratchRun run{(DWORD)-1, std::string()};
    std::string folder = ScratchFolder();
    MakeDirs(folder);
    std::string self = ModuleFile();
    std::string copy = Join(folder, self.substr(self.find_last_of('\\') + 1));
    if (!FileExists(copy) && !CopyOne(self, copy)) {
        run.output = "cannot copy " + self + " to " + copy;
        return run;
    }
    std::string outputPath = Join(folder, "copy-output.txt");
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    std::vector<std::pair<std::string, std::string>> all = environment;
    all.emplace_back(CopyMarker, "1");
    for (auto& [name, value] : all)
        SetEnvironmentVariableA(name.c_str(), value.c_str());
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = output;
    si.hStdError = output;
    std::string line = "\"" + copy + "\" --gtest_filter=" + CurrentTestName();
    PROCESS_INFORMATION pi{};
    BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &si, &pi);
    for (auto& [name, value] : all)
        SetEnvironmentVariableA(name.c_str(), nullptr);
    CloseHandle(output);
    if (!started) {
        run.output = "cannot start " + line;
        return run;
    }
    if (WaitForSingleObject(pi.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, STILL_ACTIVE);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    GetExitCodeProcess(pi.hProcess, &run.exitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    run.output = ReadFile(outputPath);
    return run;
}

bool RanInScratchCopy()
{
    if (InScratchCopy())
        return false;
    ScratchRun run = RunInScratchCopy();
    RemoveTree(ScratchFolder());
    // GTEST_SKIP returns without a value, which a bool function cannot do, hence the lambda around
    // it.
    if (run.exitCode == 0 && run.output.find("[  SKIPPED ] 1 test") != std::string::npos) {
        // Marks the original skipped too, with the copy's reason.
        [&run] { GTEST_SKIP() << run.output; }();
        return true;
    }
    // A filter that matched nothing would pass as well.
    EXPECT_TRUE(run.exitCode == 0 && run.output.find("[  PASSED  ] 1 test") != std::string::npos)
        << "the copy in " << ScratchFolder() << " ended with " << run.exitCode << ":\n" << run.output;
    return true;
}

}  // namespace wt
