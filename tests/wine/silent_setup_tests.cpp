// wine-versions: win10 win98
// Silent setup of the real executable: "/s" as the last switch confirms
// both dialogs by themselves, and only then.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>

#include "support/dialog_driver.h"
#include "support/wine_test.h"

namespace {

std::string ProgramGroup()
{
    char path[MAX_PATH] = "";
    SHGetSpecialFolderPathA(nullptr, path, CSIDL_PROGRAMS, FALSE);
    return wt::Join(path, "Molvane");
}

class SilentSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = "C:\\Molvane";
        wt::MakeInstallFolder(folder, wt::Build::Probe);
        log = wt::FreshTestLog("C:\\probe.log");
        exe = "\"" + wt::Join(folder, "Uninstall.exe") + "\"";
    }
    void TearDown() override { wt::CloseOtherWindows(0); }
    std::string folder, log, exe;
};

// First in this file, so that it meets the prefix as Wine made it.
TEST_F(SilentSetup, FreshPrefixGetsTheDefaultsWithoutAnyWindowWaiting)
{
    ASSERT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, "Software\\Molvane"));
    std::string iso = wt::ReadString(HKEY_CLASSES_ROOT, ".iso", "");
    std::vector<HWND> before = wt::ForeignWindows();
    // Nobody answers anything: the run has to end by itself.
    EXPECT_EQ(0u, wt::Run(exe + " /setup /s", folder, 60000));
    std::map<std::string, DWORD> expected;
    for (const wt::OptionBox& box : wt::OptionBoxes)
        if (box.name)
            expected[std::string(box.subKey) + "\\" + box.name] = 1;
    expected["Setup\\Links\\Desktop"] = 0;
    expected["Setup\\Links\\StartMenu"] = 0;
    expected["Setup\\CascadedMenu"] = 0;
    EXPECT_EQ(expected, wt::StoredOptionValues());
    EXPECT_EQ("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", ""));
    EXPECT_EQ("Molvane.ZIP", wt::ReadString(HKEY_CLASSES_ROOT, ".zip", ""));
    EXPECT_EQ(iso == "<missing>" || iso.empty() ? "Molvane" : iso, wt::ReadString(HKEY_CLASSES_ROOT, ".iso", ""));
    EXPECT_TRUE(wt::KeyExists(HKEY_CLASSES_ROOT, "*\\shellex\\ContextMenuHandlers\\Molvane"));
    EXPECT_TRUE(wt::FileExists(wt::Join(ProgramGroup(), "Molvane.lnk")));
    // Shell integration is on by default: the New-menu templates are made,
    // as files beside the program or, on Windows 98, in the registry.
    bool win98 = !wt::NewFilesFromTemplateFiles();
    for (const char* type : {"xqv", "zip"}) {
        wt::RegValue data;
        bool inRegistry = wt::ReadValue(HKEY_CLASSES_ROOT, std::string(".") + type + "\\ShellNew", "Data", &data);
        EXPECT_EQ(win98, inRegistry) << type;
        EXPECT_EQ(!win98, wt::FileExists(wt::Join(folder, std::string(type) + "new.dat"))) << type;
    }
    EXPECT_EQ("\"" + wt::Join(folder, "Uninstall.exe") + "\"",
              wt::ReadString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Molvane archiver",
                             "UninstallString"));
    // The program group is opened at the end, as after a confirmed dialog.
    EXPECT_EQ(std::vector<std::string>{ProgramGroup()}, wt::LogDetails(log, "OpenFolder"));
    EXPECT_TRUE(wt::WaitForForeignWindow("ExplorerWClass", "Molvane", before) != nullptr);
}

TEST_F(SilentSetup, LastSwitchDecides)
{
    // "/s" first: setup with its dialogs, which wait for a person.
    {
        wt::SetupRun run;
        ASSERT_TRUE(run.Start(folder, "/s /setup"));
        HWND dialog = run.SetupDialog();
        ASSERT_TRUE(dialog);
        wt::TypeKey(dialog, VK_ESCAPE);
        EXPECT_EQ(0u, run.child.Wait(10000));
    }
    // A blank behind "/s": not silent, and "/s " is no mode, so nothing runs.
    wt::DeleteTree(HKEY_CURRENT_USER, "Software\\Molvane");
    wt::RegSnapshot before = wt::Snapshot(HKEY_CURRENT_USER, "Software");
    DWORD start = GetTickCount();
    EXPECT_EQ(0u, wt::Run(exe + " /setup /s ", folder, 20000));
    EXPECT_LT(GetTickCount() - start, 10000u);
    EXPECT_EQ("", wt::Diff(before, wt::Snapshot(HKEY_CURRENT_USER, "Software")));
    EXPECT_TRUE(wt::LogDetails(log, "OpenFolder").empty());
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double MillisecondsOf(const std::string& commandLine, const std::string& folder)
{
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    EXPECT_EQ(0u, wt::Run(commandLine, folder, 60000)) << commandLine;
    QueryPerformanceCounter(&end);
    return (end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart;
}

// Not a check: the time of one silent setup of the release build in a warm
// prefix next to starting and ending an empty Win32 program there.
TEST_F(SilentSetup, WallTimeAgainstAnEmptyProgram)
{
    wt::MakeInstallFolder(folder, wt::Build::Release);
    std::string empty = "\"" + wt::FromUnix(wt::Env("MOLVANE_OUT_DIR")) + "\\..\\tools\\empty.exe\"";
    ASSERT_TRUE(wt::FileExists(empty.substr(1, empty.size() - 2)));
    MillisecondsOf(exe + " /setup /s", folder);  // warm-up
    std::vector<double> setup, floor;
    for (int i = 0; i < 5; ++i) {
        setup.push_back(MillisecondsOf(exe + " /setup /s", folder));
        floor.push_back(MillisecondsOf(empty, folder));
        wt::CloseOtherWindows(0);
    }
    char line[160];
    snprintf(line, sizeof line, "silent setup %.0f ms, empty program %.0f ms (medians of 5, %s)", Median(setup),
             Median(floor), wt::Env("MOLVANE_WINE_VERSION").c_str());
    printf("%s\n", line);
    RecordProperty("timing", line);
}

}  // namespace
