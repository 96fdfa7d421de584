// wine-versions: win10 win98
// The completion dialog that follows a confirmed setup of the real
// executable: the folder it names, its launch buttons, and how it ends.
#include <gtest/gtest.h>

#include "res/resource_ids.h"
#include "support/product_names.h"
#include "wine/wt/dialog_driver.h"
#include "wine/wt/inside_view.h"
#include "wine/wt/wine_test.h"
#include "wine/wt/winhelp_stand_in.h"

namespace {

// Stands in for the programs the shell opens text files and web addresses
// with: the association of ".txt" and the "http" protocol point at a copy
// of the main program's stand-in, which notes each command line in its log.
class ShellHandlersStandIn {
public:
    static constexpr const char* Folder = "C:\\viewer";
    ShellHandlersStandIn()
    {
        wt::MakeDirs(Folder);
        wt::CopyOne(wt::Join(wt::ReleaseDir(), "Molvane.exe"), wt::Join(Folder, "viewer.exe"));
        DeleteFileA(Log().c_str());
        std::string command = "\"" + wt::Join(Folder, "viewer.exe") + "\" \"%1\"";
        oldText = wt::ReadString(HKEY_CLASSES_ROOT, ".txt", "");
        oldHttp = wt::ReadString(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", "");
        wt::SetString(HKEY_CLASSES_ROOT, "MolvaneTest.Viewer\\shell\\open\\command", "", command);
        wt::SetString(HKEY_CLASSES_ROOT, ".txt", "", "MolvaneTest.Viewer");
        wt::SetString(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", "", command);
    }
    ~ShellHandlersStandIn()
    {
        Restore(".txt", oldText);
        Restore("http\\shell\\open\\command", oldHttp);
        wt::DeleteTree(HKEY_CLASSES_ROOT, "MolvaneTest.Viewer");
    }
    static std::string Log() { return wt::Join(Folder, "Molvane.log"); }
    // The command lines the handler was started with, once count are there.
    std::vector<std::string> Opened(size_t count, DWORD ms = 10000)
    {
        DWORD start = GetTickCount();
        while (wt::LogLines(Log()).size() < count && GetTickCount() - start < ms)
            Sleep(50);
        return wt::LogLines(Log());
    }

private:
    static void Restore(const char* key, const std::string& old)
    {
        if (old == "<missing>")
            wt::DeleteTree(HKEY_CLASSES_ROOT, key);
        else
            wt::SetString(HKEY_CLASSES_ROOT, key, "", old);
    }
    std::string oldText, oldHttp;
};

class CompletionDialog : public ::testing::Test {
protected:
    void SetUp() override { log = wt::FreshTestLog("C:\\probe.log"); }
    // The folder window that a finished setup opens is ended with its
    // process, so that none comes up over the next test's dialog.
    void TearDown() override
    {
        wt::CloseOtherWindows(run.Pid());
        wt::EndFolderWindowProcesses();
    }
    // Setup from folder (current directory: current, else folder), confirmed.
    static HWND Confirm(wt::SetupRun& run, const std::string& folder, const std::string& current = "")
    {
        wt::MakeInstallFolder(folder, wt::Build::Probe);
        EXPECT_TRUE(run.Start(folder, "/setup", current));
        HWND setup = run.SetupDialog();
        EXPECT_TRUE(setup != nullptr) << "no setup dialog within 15 s of the start";
        if (!setup)
            return nullptr;
        wt::PressLater(setup, IDOK);
        HWND done = run.CompletionDialog(30000);
        EXPECT_TRUE(done != nullptr) << "no completion dialog within 30 s of OK in the setup dialog";
        EXPECT_NE(setup, done) << "the setup dialog on its way out taken for the completion dialog";
        return done;
    }
    HWND Open(const std::string& folder, const std::string& current = "") { return Confirm(run, folder, current); }
    std::vector<std::string> Starts(const std::string& folder)
    {
        return wt::LogLines(wt::Join(folder, "Molvane.log"));
    }
    // No window of the program's own other than the dialog.
    bool OnlyWindow(HWND dialog)
    {
        std::vector<HWND> windows = wt::TopWindows(run.Pid());
        return windows.size() == 1 && windows[0] == dialog;
    }
    std::string log;
    wt::SetupRun run;
};

TEST_F(CompletionDialog, ShowsTheCurrentFolderAndRunsTheProgramTwice)
{
    std::string folder = wt::Acp(u8"C:\\Program Files\\Molvane 完成");
    HWND done = Open(folder);
    ASSERT_TRUE(done);
    EXPECT_EQ(wt::Gbk(u8"Molvane 安装"), wt::Text(done));
    EXPECT_EQ(folder, wt::ItemText(done, IDC_FOLDER));
    EXPECT_EQ(wt::Gbk(u8"感谢你使用 Molvane 简体中文安装版！"), wt::ItemText(done, IDC_BANNER));
    wt::Screenshot(done, "completion_dialog");
    std::string quoted = "\"" + wt::Join(folder, "Molvane.exe") + "\"";
    for (size_t n = 1; n <= 2; ++n) {
        wt::Press(done, IDC_RUN);
        for (int i = 0; i < 100 && Starts(folder).size() < n; ++i)
            Sleep(50);
        EXPECT_EQ(std::vector<std::string>(n, quoted), Starts(folder));
        EXPECT_TRUE(IsWindowVisible(done));
    }
    wt::PressLater(done, IDOK);
    EXPECT_EQ(0u, run.child.Wait(15000));
}

// The banner line in the bold Song typeface of the Simplified Chinese
// character set, named by its code-page-936 bytes whatever the system's
// code page; the other texts keep the dialog's font. The dialog holds the
// program's own icon.
TEST_F(CompletionDialog, ShowsTheBannerInBoldSongAndTheProgramIcon)
{
    HWND done = Open("C:\\Molvane\\banner");
    ASSERT_TRUE(done);
    wt::LiveWindow live = wt::ReadLiveWindow(run.Pid(), done);
    const wt::LiveControl* banner = live.Control(IDC_BANNER);
    ASSERT_TRUE(banner != nullptr);
    ASSERT_TRUE(banner->font.own) << "no font of its own";
    EXPECT_EQ("\xCB\xCE\xCC\xE5", banner->font.face);
    EXPECT_EQ(700, banner->font.weight);
    EXPECT_EQ((unsigned)GB2312_CHARSET, banner->font.charset);
    EXPECT_EQ(-12, banner->font.height);
    const wt::LiveControl* folder = live.Control(IDC_FOLDER);
    ASSERT_TRUE(folder != nullptr);
    EXPECT_EQ(live.font.weight, folder->font.weight);
    EXPECT_TRUE(wt::ShowsProgramIcon(run.Pid(), done));
    wt::PressLater(done, IDOK);
    EXPECT_EQ(0u, run.child.Wait(15000));
}

// The folder shown and used is the current directory, not the one of the
// executable.
TEST_F(CompletionDialog, UsesTheCurrentDirectory)
{
    std::string folder = "C:\\Molvane\\exe", current = "C:\\Molvane\\current";
    wt::MakeInstallFolder(current, wt::Build::Probe);
    HWND done = Open(folder, current);
    ASSERT_TRUE(done);
    EXPECT_EQ(current, wt::ItemText(done, IDC_FOLDER));
    wt::Press(done, IDC_RUN);
    for (int i = 0; i < 100 && Starts(current).empty(); ++i)
        Sleep(50);
    EXPECT_EQ(std::vector<std::string>{"\"" + current + "\\Molvane.exe\""}, Starts(current));
    EXPECT_TRUE(Starts(folder).empty());
    wt::PressLater(done, IDOK);
    EXPECT_EQ(0u, run.child.Wait(15000));
}

TEST_F(CompletionDialog, DriveRootGetsNoSecondBackslash)
{
    HWND done = Open("C:\\");
    ASSERT_TRUE(done);
    EXPECT_EQ("C:\\", wt::ItemText(done, IDC_FOLDER));
    DeleteFileA("C:\\Molvane.log");
    wt::Press(done, IDC_RUN);
    for (int i = 0; i < 100 && Starts("C:\\").empty(); ++i)
        Sleep(50);
    EXPECT_EQ(std::vector<std::string>{"\"C:\\Molvane.exe\""}, Starts("C:\\"));
    wt::PressLater(done, IDOK);
    EXPECT_EQ(0u, run.child.Wait(15000));
}

// A missing licence or price list is not reported, and F1 opens no help:
// the dialog has no topic.
TEST_F(CompletionDialog, MissingFilesAndF1ShowNothing)
{
    std::string folder = "C:\\Molvane\\bare";
    HWND done = Open(folder);
    ASSERT_TRUE(done);
    ASSERT_FALSE(wt::FileExists(wt::Join(folder, "license.txt")));
    ASSERT_FALSE(wt::FileExists(wt::Join(folder, "order.txt")));
    for (int id : {IDC_LICENSE, IDC_PRICES}) {
        wt::Press(done, id);
        Sleep(1000);
        EXPECT_TRUE(OnlyWindow(done)) << id;
    }
    EXPECT_TRUE(wt::HelpTopicsOpened(done, log, 2000).empty());
    EXPECT_TRUE(OnlyWindow(done));
    wt::PressLater(done, IDOK);
    EXPECT_EQ(0u, run.child.Wait(15000));
}

// The help button opens the help file's Help Topics window: WinHelp is asked
// for the finder of "molvane.hlp", named without a folder.
TEST_F(CompletionDialog, HelpButtonOpensTheHelpTopics)
{
    wt::WinHelpStandIn winHelp;
    ASSERT_TRUE(winHelp.window != nullptr);
    HWND done = Open("C:\\Molvane\\help");
    ASSERT_TRUE(done);
    wt::PressLater(done, IDC_READ_HELP);
    std::vector<wt::WinHelpStandIn::Request> requests = winHelp.Wait(10000);
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ((unsigned)HELP_FINDER, requests[0].command);
    EXPECT_EQ("molvane.hlp", requests[0].file);
    EXPECT_TRUE(IsWindowVisible(done));
    wt::PressLater(done, IDOK);
    EXPECT_EQ(0u, run.child.Wait(15000));
}

// The licence and the price list are opened through the association of
// their type, the homepage through the shell's handler of web addresses;
// the dialog stays open.
TEST_F(CompletionDialog, LicencePriceListAndHomepageOpenThroughTheShell)
{
    ShellHandlersStandIn handlers;
    std::string folder = "C:\\Molvane\\texts";
    wt::MakeInstallFolder(folder, wt::Build::Probe);
    wt::WriteWholeFile(wt::Join(folder, "license.txt"), "licence text");
    wt::WriteWholeFile(wt::Join(folder, "order.txt"), "price list");
    HWND done = Open(folder);
    ASSERT_TRUE(done);
    const struct {
        int button;
        std::string opened;
    } rows[] = {
        {IDC_LICENSE, wt::Join(folder, "license.txt")},
        {IDC_PRICES, wt::Join(folder, "order.txt")},
        {IDC_HOMEPAGE, HomepageUrl},
    };
    size_t n = 0;
    for (auto& row : rows) {
        wt::Press(done, row.button);
        std::vector<std::string> lines = handlers.Opened(++n);
        ASSERT_EQ(n, lines.size()) << row.opened;
        EXPECT_NE(std::string::npos, lines.back().find("\"" + row.opened + "\"")) << lines.back();
        EXPECT_TRUE(IsWindowVisible(done)) << row.button;
    }
    EXPECT_TRUE(Starts(folder).empty());
    wt::PressLater(done, IDOK);
    EXPECT_EQ(0u, run.child.Wait(15000));
}

// Esc and the close box end the dialog as Finish does: setup goes on to
// open the program group.
TEST_F(CompletionDialog, EscAndCloseBoxEndLikeFinish)
{
    std::string folder = "C:\\Molvane\\end";
    for (const char* way : {"Finish", "Esc", "close box"}) {
        SCOPED_TRACE(way);
        log = wt::FreshTestLog("C:\\probe.log");
        wt::SetupRun one;
        HWND done = Confirm(one, folder);
        ASSERT_TRUE(done);
        if (way[0] == 'F')
            wt::PressLater(done, IDOK);
        else if (way[0] == 'E')
            wt::TypeKey(done, VK_ESCAPE);
        else
            wt::CloseBox(done);
        EXPECT_EQ(0u, one.child.Wait(15000)) << "the setup had not ended 15 s after " << way;
        EXPECT_EQ(1u, wt::LogDetails(log, "OpenFolder").size()) << "the program group's opening recorded";
        wt::CloseOtherWindows(one.Pid());
    }
}

}  // namespace
