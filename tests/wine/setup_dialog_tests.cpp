// wine-versions: win10 win98
// The setup dialog of the real executable, driven from outside as a person
// would: what it shows on a first run, how its boxes work, what OK stores,
// applies and registers, and that Esc and the close box change nothing.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "res/resource_ids.h"
#include "support/product_names.h"
#include "wine/wt/dialog_driver.h"
#include "wine/wt/same_rows.h"
#include "support/exit_codes.h"
#include "wine/wt/wine_test.h"

namespace {

std::string SpecialFolder(int csidl)
{
    char path[MAX_PATH] = "";
    SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE);
    return path;
}

std::string DesktopLink() { return wt::Join(SpecialFolder(CSIDL_DESKTOPDIRECTORY), "Molvane.lnk"); }
std::string StartMenuLink() { return wt::Join(SpecialFolder(CSIDL_STARTMENU), "Molvane.lnk"); }
std::string ProgramGroup() { return wt::Join(SpecialFolder(CSIDL_PROGRAMS), ProgramGroupFolder); }

// Everything a setup may change, registry and files, in one comparable text.
struct SystemState {
    wt::RegSnapshot user, machine, classes;
    bool desktopLink, startMenuLink, group;
    static SystemState Now()
    {
        return SystemState{wt::Snapshot(HKEY_CURRENT_USER, "Software"),
                           wt::Snapshot(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion"),
                           wt::Snapshot(HKEY_CLASSES_ROOT, ""),
                           wt::FileExists(DesktopLink()),
                           wt::FileExists(StartMenuLink()),
                           wt::FileExists(ProgramGroup())};
    }
    std::string DiffTo(const SystemState& after) const
    {
        std::string d = wt::Diff(user, after.user) + wt::Diff(machine, after.machine) + wt::Diff(classes, after.classes);
        if (desktopLink != after.desktopLink || startMenuLink != after.startMenuLink || group != after.group)
            d += "shortcut files changed\n";
        return d;
    }
};

// ISO is offered ticked unless ".iso" names a document type of another program.
bool IsoExpected()
{
    std::string type = wt::ReadString(HKEY_CLASSES_ROOT, ".iso", "");
    return type == "<missing>" || type.empty() || lstrcmpiA(type.c_str(), "Molvane") == 0 ||
           lstrcmpiA(type.c_str(), "Molvane.ZIP") == 0;
}

class SetupDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = wt::Acp(u8"C:\\Program Files\\Molvane 测试");
        wt::MakeInstallFolder(folder, wt::Build::Probe);
        wt::DeleteTree(HKEY_CURRENT_USER, "Software\\Molvane");
        log = wt::FreshTestLog("C:\\probe.log");
    }
    void TearDown() override { wt::CloseOtherWindows(run.Pid()); }
    HWND Open()
    {
        EXPECT_TRUE(run.Start(folder));
        HWND dialog = run.SetupDialog();
        EXPECT_TRUE(dialog != nullptr);
        return dialog;
    }
    std::string folder, log;
    wt::SetupRun run;
};

TEST_F(SetupDialog, FirstRunShowsTheDefaults)
{
    HWND dialog = Open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(wt::Gbk(u8"Molvane 安装"), wt::Text(dialog));
    const struct {
        int id;
        bool ticked;
    } expected[] = {
        {5101, true},  {5102, true},  {5103, true},  {5104, true},  {5105, true},  {5106, true},
        {5107, true},  {5108, true},  {5109, true},  {5110, true},  {5111, true},  {5112, IsoExpected()},
        {5113, false}, {5114, false}, {5115, true},  {5116, true},  {5117, false}, {5118, true},
    };
    std::vector<int> ids;
    for (auto& box : expected)
        ids.push_back(box.id);
    ASSERT_TRUE(wt::SameRows("setup dialog's check boxes", ids, wt::CheckBoxIds(dialog)));
    for (auto& box : expected) {
        EXPECT_EQ(box.ticked, wt::IsChecked(dialog, box.id)) << box.id;
        EXPECT_TRUE(wt::IsEnabled(dialog, box.id)) << box.id;
    }
    std::string explanation = wt::ItemText(dialog, IDC_EXPLANATION);
    for (size_t at; (at = explanation.find("\r\n")) != std::string::npos;)
        explanation.replace(at, 2, "\n");
    for (size_t at; (at = explanation.find('\r')) != std::string::npos;)
        explanation[at] = '\n';
    EXPECT_EQ(wt::Gbk(u8"   这些选项控制 Molvane 集成到 Windows。第一个选项组是用来选择由 Molvane 处理的档案文件类型。"
                      u8"第二组是用来选择放置 Molvane 可执行文件链接的地方。最后一组用来控制集成到 Windows 外壳中。"
                      u8"外壳集成在档案文件的关联菜单中提供了诸如“释放”等各项便利的工具，所以通常没有理由禁用它。\n"
                      u8"   点击“帮助”按钮阅读关于这些选项的更多细节描述。"),
              explanation);
    EXPECT_TRUE(wt::ShowsProgramIcon(run.Pid(), dialog));
    wt::Screenshot(dialog, "setup_dialog");

    // The explanation takes the dialog's face colour: a blank spot low in it.
    HWND edit = GetDlgItem(dialog, IDC_EXPLANATION);
    RECT r;
    GetClientRect(edit, &r);
    POINT spot = {r.right - 30, r.bottom - 3};
    ClientToScreen(edit, &spot);
    HDC screen = GetDC(nullptr);
    COLORREF seen = GetPixel(screen, spot.x, spot.y);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), seen);
    ASSERT_NE(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOW));

    wt::TypeKey(dialog, VK_ESCAPE);
    EXPECT_EQ(0u, run.child.Wait(10000));
}

bool ArchiveTypeBox(const wt::OptionBox& box) { return std::string(box.subKey).rfind("Setup\\.", 0) == 0; }

TEST_F(SetupDialog, SelectAllTicksEveryArchiveTypeAndLeavesTheOtherBoxes)
{
    HWND dialog = Open();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(wt::SameOptionBoxes(dialog));
    for (int id : {5102, 5107, 5112, 5115})
        wt::Press(dialog, id);  // clears them
    wt::Press(dialog, 5113);    // ticks the desktop box
    std::map<int, bool> before;
    for (const wt::OptionBox& box : wt::OptionBoxes)
        if (!ArchiveTypeBox(box))
            before[box.id] = wt::IsChecked(dialog, box.id);
    wt::Press(dialog, IDC_SELECT_ALL);
    for (const wt::OptionBox& box : wt::OptionBoxes)
        if (ArchiveTypeBox(box))
            EXPECT_TRUE(wt::IsChecked(dialog, box.id)) << box.id;
    for (auto& [id, ticked] : before)
        EXPECT_EQ(ticked, wt::IsChecked(dialog, id)) << id;
    wt::TypeKey(dialog, VK_ESCAPE);
    EXPECT_EQ(0u, run.child.Wait(10000));
}

TEST_F(SetupDialog, EscAndCloseBoxStoreAndApplyNothing)
{
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Esc");
        SystemState before = SystemState::Now();
        wt::SetupRun run;
        ASSERT_TRUE(run.Start(folder));
        HWND dialog = run.SetupDialog();
        ASSERT_TRUE(dialog);
        // Changed boxes are dropped along with the rest.
        wt::Press(dialog, 5113);
        wt::Press(dialog, 5101);
        if (closeBox)
            wt::CloseBox(dialog);
        else
            wt::TypeKey(dialog, VK_ESCAPE);
        EXPECT_EQ(0u, run.child.Wait(10000));
        EXPECT_TRUE(wt::TopWindows(run.Pid()).empty());
        EXPECT_EQ("", before.DiffTo(SystemState::Now()));
        EXPECT_TRUE(wt::LogDetails(log, "OpenFolder").empty());
    }
}

TEST_F(SetupDialog, HelpButtonAndF1OpenTopic268)
{
    HWND dialog = Open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ((std::vector<std::string>{"268", "268"}), wt::HelpTopicsOpened(dialog, log));
    wt::TypeKey(dialog, VK_ESCAPE);
    EXPECT_EQ(0u, run.child.Wait(10000));
}

// Unticking shell integration greys its two sub-options and keeps their
// ticks; OK then stores every box as shown, applies, registers and leads
// to the completion dialog, and Finish to the program group in the shell.
TEST_F(SetupDialog, OkStoresAppliesRegistersAndEndsWithTheCompletionDialog)
{
    HWND dialog = Open();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(wt::SameOptionBoxes(dialog));
    wt::Press(dialog, IDC_CASCADED);  // both sub-options ticked now
    for (bool shell : {false, true, false}) {
        wt::Press(dialog, IDC_SHELLEXT);
        for (int id : {IDC_CASCADED, IDC_MENUICONS}) {
            EXPECT_EQ(shell, wt::IsEnabled(dialog, id)) << id << " shell " << shell;
            EXPECT_TRUE(wt::IsChecked(dialog, id)) << id << " shell " << shell;
        }
    }
    wt::Press(dialog, 5103);         // CAB no longer
    wt::Press(dialog, IDC_DESKTOP);  // a desktop shortcut
    std::map<std::string, DWORD> expected;
    for (const wt::OptionBox& box : wt::OptionBoxes)
        if (box.name)
            expected[std::string(box.subKey) + "\\" + box.name] = wt::IsChecked(dialog, box.id) ? 1 : 0;
    ASSERT_EQ(0u, expected["Setup\\.cab\\Set"]);
    ASSERT_EQ(1u, expected["Setup\\Links\\Desktop"]);
    ASSERT_EQ(0u, expected["Setup\\ShellExt"]);

    wt::PressLater(dialog, IDOK);
    HWND done = run.CompletionDialog(30000);
    ASSERT_TRUE(done);
    EXPECT_FALSE(IsWindow(dialog));

    // Stored: a value for each box as it showed, none for ISO.
    EXPECT_EQ(expected, wt::StoredOptionValues());
    // Applied.
    std::string program = wt::Join(folder, "Molvane.exe");
    EXPECT_EQ("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", ""));
    EXPECT_EQ("Molvane.ZIP", wt::ReadString(HKEY_CLASSES_ROOT, ".zip", ""));
    EXPECT_NE("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".cab", ""));
    EXPECT_EQ("\"" + program + "\" \"%1\"", wt::ReadString(HKEY_CLASSES_ROOT, "Molvane\\shell\\open\\command", ""));
    EXPECT_FALSE(wt::KeyExists(HKEY_CLASSES_ROOT, "*\\shellex\\ContextMenuHandlers\\Molvane"));
    const std::string appPath = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Molvane.exe";
    EXPECT_EQ(program, wt::ReadString(HKEY_LOCAL_MACHINE, appPath, ""));
    EXPECT_EQ(folder, wt::ReadString(HKEY_LOCAL_MACHINE, appPath, "Path"));
    EXPECT_TRUE(wt::FileExists(DesktopLink()));
    EXPECT_FALSE(wt::FileExists(StartMenuLink()));
    EXPECT_TRUE(wt::FileExists(wt::Join(ProgramGroup(), "Molvane.lnk")));
    // Registered for uninstallation.
    const std::string entry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Molvane archiver";
    EXPECT_EQ("\"" + wt::Join(folder, "Uninstall.exe") + "\"", wt::ReadString(HKEY_LOCAL_MACHINE, entry, "UninstallString"));
    EXPECT_EQ(wt::Gbk(u8"Molvane 压缩专家"), wt::ReadString(HKEY_LOCAL_MACHINE, entry, "DisplayName"));

    // The completion dialog names the current folder.
    EXPECT_EQ(folder, wt::ItemText(done, IDC_FOLDER));
    EXPECT_TRUE(wt::LogDetails(log, "OpenFolder").empty());
    std::vector<HWND> before = wt::ForeignWindows();
    wt::PressLater(done, IDOK);
    EXPECT_EQ(0u, run.child.Wait(15000));
    EXPECT_EQ(std::vector<std::string>{ProgramGroup()}, wt::LogDetails(log, "OpenFolder"));
    // The shell shows the group in a folder window of its own.
    EXPECT_TRUE(wt::WaitForForeignWindow("ExplorerWClass", ProgramGroupFolder, before) != nullptr);
}

}  // namespace

namespace {

// A language module that cannot make a dialog (it lacks it, has no
// resources at all, or names a control class that does not exist): the
// dialog is made from the program's own resources and setup runs, with a
// user and silently.
class SetupDialogFallback : public ::testing::Test {
protected:
    void Install(const char* module)
    {
        folder = std::string("C:\\Molvane\\fallback ") + module;
        wt::MakeInstallFolder(folder, wt::Build::Probe);
        std::string dll = wt::Join(wt::FromUnix(wt::Env("MOLVANE_FIXTURE_DIR")), std::string(module) + "\\xqvlng.dll");
        ASSERT_TRUE(wt::CopyOne(dll, wt::Join(folder, "xqvlng.dll")));
        wt::DeleteTree(HKEY_CURRENT_USER, "Software\\Molvane");
        wt::DeleteTree(HKEY_CLASSES_ROOT, ".xqv");
        log = wt::FreshTestLog("C:\\probe.log");
    }
    void TearDown() override { wt::CloseOtherWindows(0); }
    std::string folder, log;
};

TEST_F(SetupDialogFallback, TheProgramsOwnDialogsServeWhereTheModuleCannot)
{
    const struct {
        const char* module;
        const char* completionCaption;  // null: the program's own
    } cases[] = {
        {"no_resources", nullptr},
        {"unknown_class", nullptr},
        {"done_only", "Done only"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.module);
        Install(c.module);
        wt::SetupRun run;
        ASSERT_TRUE(run.Start(folder));
        HWND dialog = run.SetupDialog();
        ASSERT_TRUE(dialog != nullptr) << "no setup dialog";
        EXPECT_EQ(wt::Gbk(u8"Molvane 安装"), wt::Text(dialog));
        // The context-menu items dialog as well.
        wt::PressLater(dialog, IDC_CONTEXT_ITEMS);
        HWND items = run.ContextItemsDialog();
        ASSERT_TRUE(items != nullptr) << "no context-menu items dialog";
        EXPECT_EQ(wt::Gbk(u8"关联菜单项目"), wt::Text(items));
        wt::PressLater(items, IDCANCEL);
        EXPECT_TRUE(wt::WaitGone(items));
        wt::PressLater(dialog, IDOK);
        HWND done = run.CompletionDialog();
        ASSERT_TRUE(done != nullptr) << "no completion dialog";
        EXPECT_EQ(c.completionCaption ? std::string(c.completionCaption) : wt::Gbk(u8"Molvane 安装"), wt::Text(done));
        wt::PressLater(done, IDOK);
        EXPECT_EQ(0u, run.child.Wait(15000));
        EXPECT_EQ("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", ""));

        wt::DeleteTree(HKEY_CLASSES_ROOT, ".xqv");
        EXPECT_EQ(0u, wt::Run("\"" + wt::Join(folder, "Uninstall.exe") + "\" /setup /s", folder, 60000));
        EXPECT_EQ("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", ""));
        wt::CloseOtherWindows(0);
    }
}

// Where the program's own dialog cannot be made either (here: the
// rich-edit library is taken away), a setup with a user says so and ends
// with its exit code, nothing applied; a silent one, which makes no dialog,
// integrates all the same.
TEST_F(SetupDialogFallback, NoDialogAtAllIsToldWhileASilentSetupIntegrates)
{
    Install("no_resources");
    const char overrides[] = "Software\\Wine\\AppDefaults\\Uninstall.exe\\DllOverrides";
    ASSERT_TRUE(wt::SetString(HKEY_CURRENT_USER, overrides, "riched32", ""));
    wt::SetupRun run;
    ASSERT_TRUE(run.Start(folder));
    HWND message = wt::WaitForWindow(run.Pid(), "#32770");
    ASSERT_TRUE(message != nullptr) << "no message";
    EXPECT_EQ(wt::Gbk(u8"无法显示 Molvane 安装对话框。"), wt::MessageBoxText(message));
    EXPECT_EQ(wt::Gbk(u8"Molvane 压缩专家"), wt::Text(message));
    EXPECT_TRUE(GetDlgItem(message, IDOK) != nullptr);
    PostMessageA(message, WM_COMMAND, IDOK, 0);
    EXPECT_EQ((DWORD)ExitNoDialog, run.child.Wait(15000));
    EXPECT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, "Software\\Molvane"));

    EXPECT_TRUE(wt::LogDetails(log, "OpenFolder").empty());

    wt::Child silent;
    ASSERT_TRUE(wt::Start(silent, "\"" + wt::Join(folder, "Uninstall.exe") + "\" /setup /s", folder));
    EXPECT_EQ(0u, silent.Wait(30000));
    EXPECT_EQ("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", ""));
    EXPECT_EQ(1u, wt::LogDetails(log, "OpenFolder").size());
    wt::CloseOtherWindows(0);
    wt::DeleteTree(HKEY_CURRENT_USER, overrides);
}

}  // namespace
