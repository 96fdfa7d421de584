// wine-versions: win98 winxp win10
// The product in the list of installed programs, as the real executable
// leaves it: the entry's values read back and as Wine's own list of
// installed programs shows them, and the silent uninstall that its quiet
// command starts, run as a deployment tool runs it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "support/product_names.h"
#include "wine/wt/dialog_driver.h"
#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

const char EntryKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Molvane archiver";

wt::RegValue Dword(DWORD value) { return {REG_DWORD, std::string((const char*)&value, sizeof value)}; }
wt::RegValue Sz(const std::string& text) { return {REG_SZ, text + '\0'}; }

wt::RegValue Read(HKEY root, const std::string& key, const std::string& name)
{
    wt::RegValue value{REG_NONE, "(absent)"};
    wt::ReadValue(root, key, name, &value);
    return value;
}

// An installation with a list of its files (the main program, the shell
// extension, a file and its folder, the templates a setup makes) and a name
// that is not there; set up silently.
class Installed : public ::testing::Test {
protected:
    void SetUp() override
    {
        wt::MakeInstallFolder(box.Folder());
        wt::MakeDirs(box.Path("docs"));
        wt::WriteWholeFile(box.Path("docs\\manual.txt"), std::string(3000, 'x'));
        box.WriteList(List);
    }
    // What a test set up goes again, so that the next one starts without it.
    void TearDown() override
    {
        if (wt::KeyExists(HKEY_LOCAL_MACHINE, EntryKey) && wt::FileExists(box.Exe())) {
            if (!wt::FileExists(box.Path("Uninstall.lst")))
                box.WriteList(List);
            wt::Run("\"" + box.Exe() + "\" /s", box.Root(), 60000);
        }
        wt::Sandbox::FinishRemovalScripts();
    }
    static constexpr char List[] = "Molvane.exe\r\nxqvext.dll\r\ndocs\\manual.txt\r\ndocs\r\nnot there.txt\r\nxqvnew.dat\r\nzipnew.dat\r\n";
    // From outside the installation folder: the folder window a setup opens
    // is a process of its own under Wine, which would keep that folder as
    // its current one, and the removal script could not remove it.
    void SetUpSilently() { ASSERT_EQ(0u, wt::Run("\"" + box.Exe() + "\" /setup /s", box.Root(), 60000)); }
    // The quiet command as a deployment tool starts it: read from the
    // entry, run by the command interpreter with "start /wait", whose exit
    // code is the program's. A message box would wait for an answer that
    // never comes, so a run that ends shows none.
    DWORD QuietUninstall()
    {
        std::string quiet = wt::ReadString(HKEY_LOCAL_MACHINE, EntryKey, "QuietUninstallString");
        EXPECT_EQ("\"" + box.Exe() + "\" /s", quiet);
        std::vector<HWND> before = wt::ForeignWindows();
        DWORD code = wt::Run("cmd.exe /c start \"\" /wait " + quiet, box.Root(), 60000);
        EXPECT_EQ(before, wt::ForeignWindows()) << "a window was left";
        return code;
    }
    wt::Sandbox box{"install"};
};

TEST_F(Installed, TheEntryHoldsWhatTheListOfInstalledProgramsShows)
{
    SetUpSilently();
    const std::string program = box.Path("Molvane.exe");
    const struct {
        const char* name;
        wt::RegValue value;
    } expected[] = {
        {"DisplayName", Sz(wt::Acp(u8"Molvane 压缩专家"))},
        {"UninstallString", Sz("\"" + box.Exe() + "\"")},
        {"QuietUninstallString", Sz("\"" + box.Exe() + "\" /s")},
        {"DisplayIcon", Sz(program + ",0")},
        {"Publisher", Sz("Molvane")},
        {"InstallLocation", Sz(box.Folder() + "\\")},
        {"URLInfoAbout", Sz(HomepageUrl)},
        {"NoModify", Dword(1)},
        {"NoRepair", Dword(1)},
    };
    for (auto& e : expected)
        EXPECT_EQ(e.value, Read(HKEY_LOCAL_MACHINE, EntryKey, e.name)) << e.name;

    // Wine's list of installed programs, as its uninstaller prints it: the
    // entry's key and its display name, in the OEM code page.
    std::string listed = wt::Join(box.Root(), "installed.txt");
    EXPECT_EQ(0u, wt::Run("cmd.exe /c uninstaller.exe --list > \"" + listed + "\"", box.Root(), 30000));
    std::string line = std::string("Molvane archiver|||") + wt::Narrow(wt::Widen(u8"Molvane 压缩专家"), CP_OEMCP);
    EXPECT_NE(std::string::npos, wt::ReadWholeFile(listed).find(line)) << wt::ReadWholeFile(listed);
}

// Everything goes, without a question or a message, and the exit code is 0;
// on the NT family the removal script then removes the folder.
TEST_F(Installed, TheQuietUninstallRemovesEverythingWithoutAWord)
{
    SetUpSilently();
    EXPECT_EQ(0u, QuietUninstall());
    EXPECT_FALSE(wt::KeyExists(HKEY_LOCAL_MACHINE, EntryKey));
    EXPECT_FALSE(wt::KeyExists(HKEY_LOCAL_MACHINE, "Software\\Molvane"));
    EXPECT_FALSE(wt::KeyExists(HKEY_CLASSES_ROOT, ".xqv"));
    EXPECT_FALSE(wt::FileExists(box.Path("docs\\manual.txt")));
    EXPECT_FALSE(wt::FileExists(box.Path("Uninstall.lst")));
    wt::Sandbox::FinishRemovalScripts();
    if (wt::NtFamily())
        EXPECT_FALSE(wt::FileExists(box.Folder())) << "the removal script left " << wt::DiffMaps({}, wt::FolderTree(box.Folder()));
}

// A listed file held open stays: the exit code says so (6), where the
// interactive uninstall would name it, and still nothing is shown.
TEST_F(Installed, WhatTheQuietUninstallLeavesIsToldByItsExitCode)
{
    SetUpSilently();
    HANDLE held = CreateFileA(box.Path("docs\\manual.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_EQ(6u, QuietUninstall());
    EXPECT_TRUE(wt::FileExists(box.Path("docs\\manual.txt")));
    EXPECT_FALSE(wt::FileExists(box.Path("Molvane.exe")));
    EXPECT_FALSE(wt::KeyExists(HKEY_LOCAL_MACHINE, EntryKey));
    wt::Sandbox::FinishRemovalScripts();
    CloseHandle(held);
}

// A list that cannot be opened: 3, as for the interactive uninstall, and
// nothing is shown or changed.
TEST_F(Installed, AQuietUninstallWithoutItsListEndsWithThree)
{
    SetUpSilently();
    ASSERT_TRUE(DeleteFileA(box.Path("Uninstall.lst").c_str()));
    EXPECT_EQ(3u, QuietUninstall());
    EXPECT_TRUE(wt::KeyExists(HKEY_LOCAL_MACHINE, EntryKey));
    EXPECT_TRUE(wt::FileExists(box.Path("docs\\manual.txt")));
}

}  // namespace
