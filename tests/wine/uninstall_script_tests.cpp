// wine-versions: win10 win98
// The removal script: its bytes and the interpreter's command line under
// each family (through a recording stand-in named by COMSPEC), and the real
// self-removal through Wine's cmd.exe under the NT family. Under win98 Wine's
// cmd takes the first quoted argument of "start" as a window title, so the
// 95-family script would wait there; only its bytes are checked.
#include <gtest/gtest.h>

#include <string>

#include "support/wine_test.h"
#include "uninstall_harness.h"

namespace {

std::string Doubled(std::string path)
{
    for (size_t at = 0; (at = path.find('%', at)) != std::string::npos; at += 2)
        path.insert(at, "%");
    return path;
}

std::string ExpectedScript(const std::string& exePath, const std::string& folderPath, const std::string& scriptPath)
{
    std::string exe = "\"" + Doubled(exePath) + "\"", folder = "\"" + Doubled(folderPath) + "\"";
    std::string s = (uh::NtFamily() ? "" : "start /wait ") + exe + " /wait\r\n";
    for (int i = 0; i < 5; ++i)
        s += "del " + exe + "\r\nrd " + folder + "\r\nif not exist " + exe + " goto done\r\n";
    return s + ":done\r\nif exist " + exe + " " + exe + " /warning\r\ndel \"" + Doubled(scriptPath) + "\"";
}

std::string ExpectedCommand(const uh::Sandbox& box)
{
    std::string script = "\"" + box.Script() + "\"";
    if (uh::NtFamily())
        script = "\"" + script + "\"";
    return "\"" + wt::Env("COMSPEC") + "\" /c " + script + "\r\n";
}

// A folder name with blanks, a Chinese name, a percent sign, '&' and
// parentheses: each must reach the interpreter as it is.
std::string AwkwardName() { return wt::Acp(u8"测试 100% & (x)"); }

// The uninstall run up to its exit, with the list given.
void Uninstall(const uh::Sandbox& box, const std::string& list)
{
    box.WriteList(list);
    wt::Child child;
    box.Run(child, IDYES);
    EXPECT_EQ(0u, child.Wait(20000));
}

TEST(RemovalScript, BytesAndInterpreterCommandOfTheFamily)
{
    uh::Sandbox box(AwkwardName(), "temp & more");
    box.RecordInterpreter();
    wt::MakeInstallFolder(box.Folder());
    Uninstall(box, "Molvane.exe\r\n");
    EXPECT_EQ(ExpectedCommand(box), box.AwaitRecordedCommand());
    EXPECT_EQ(ExpectedScript(box.Exe(), box.Folder(), box.Script()), wt::ReadWholeFile(box.Script()));
    EXPECT_TRUE(wt::FileExists(box.Exe()));
    EXPECT_FALSE(wt::FileExists(box.Path("Molvane.exe")));
}

TEST(RemovalScript, ExecutableInTheDriveRoot)
{
    uh::Sandbox box("unused");
    box.RecordInterpreter();
    const std::string exe = "C:\\Uninstall.exe";
    ASSERT_TRUE(wt::CopyOne(wt::Join(wt::ProbeDir(), "Uninstall.exe"), exe));
    wt::WriteWholeFile("C:\\Uninstall.lst", "uninstall root file.txt\r\n");
    wt::WriteWholeFile("C:\\uninstall root file.txt", "x");
    wt::Child child;
    ASSERT_TRUE(wt::Start(child, "\"" + exe + "\"", box.Root()));
    uh::Answer(child, IDYES);
    EXPECT_EQ(0u, child.Wait(20000));
    EXPECT_NE("", box.AwaitRecordedCommand());
    EXPECT_EQ(ExpectedScript(exe, "C:\\", box.Script()), wt::ReadWholeFile(box.Script()));
    EXPECT_FALSE(wt::FileExists("C:\\uninstall root file.txt"));
    EXPECT_FALSE(wt::FileExists("C:\\Uninstall.lst"));
    DeleteFileA(exe.c_str());
}

// Paths the batch language cannot carry: no script is written, nothing is
// started, the executable stays.
TEST(RemovalScript, PathsThatCannotBeQuotedAreRefused)
{
    const struct {
        const char* install;
        const char* temp;
    } cases[] = {
        {"wow!", "temp"},       // '!' is expanded under delayed expansion
        {"install", "temp 100%"},  // a '%' on the interpreter's command line
        {"install", "temp!"},
    };
    for (auto& c : cases) {
        uh::Sandbox box(c.install, c.temp);
        box.RecordInterpreter();
        wt::MakeInstallFolder(box.Folder());
        Uninstall(box, "Molvane.exe\r\n");
        Sleep(500);
        EXPECT_FALSE(wt::FileExists(box.Script())) << c.install << " " << c.temp;
        EXPECT_EQ("", box.RecordedCommand());
        EXPECT_TRUE(wt::FileExists(box.Exe()));
        EXPECT_FALSE(wt::FileExists(box.Path("Molvane.exe")));
    }
}

class SelfRemoval : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!uh::NtFamily())
            GTEST_SKIP() << "Wine's start cannot run the 95-family script";
    }
    // Any box that the /warning run shows.
    static std::vector<HWND> WarningBoxes() { return uh::WindowsWithCaption("#32770", uh::Caption()); }

    // Runs the uninstaller with the real interpreter and reads the script
    // while the /wait run keeps it from running on.
    void RunAndKeepScript(const uh::Sandbox& box, const std::string& list)
    {
        Uninstall(box, list);
        script = wt::ReadWholeFile(box.Script());
    }
    // Waits for the script to end, watching for warning boxes meanwhile.
    bool WaitScriptGone(const uh::Sandbox& box, bool* sawBox)
    {
        return uh::WaitUntil(30000, [&] {
            if (!WarningBoxes().empty())
                *sawBox = true;
            return !wt::FileExists(box.Script());
        });
    }
    std::string script;
};

TEST_F(SelfRemoval, ExecutableFolderAndScriptGo)
{
    uh::Sandbox box(AwkwardName(), "temp & more");
    wt::MakeInstallFolder(box.Folder());
    wt::MakeDirs(box.Path("sub"));
    wt::WriteWholeFile(box.Path("sub\\file.txt"), "x");
    RunAndKeepScript(box, "sub\r\nsub\\file.txt\r\nMolvane.exe\r\nxqvext.dll\r\n");
    EXPECT_EQ(ExpectedScript(box.Exe(), box.Folder(), box.Script()), script);
    bool sawBox = false;
    EXPECT_TRUE(WaitScriptGone(box, &sawBox));
    EXPECT_TRUE(uh::WaitUntil(10000, [&] { return !wt::FileExists(box.Folder()); }));
    EXPECT_FALSE(wt::FileExists(box.Exe()));
    EXPECT_FALSE(sawBox);
}

TEST_F(SelfRemoval, UnlistedUserFileKeepsTheFolderSilently)
{
    uh::Sandbox box("install");
    wt::MakeInstallFolder(box.Folder());
    wt::WriteWholeFile(box.Path("my notes.txt"), "mine");
    RunAndKeepScript(box, "Molvane.exe\r\nxqvext.dll\r\n");
    EXPECT_EQ(ExpectedScript(box.Exe(), box.Folder(), box.Script()), script);
    bool sawBox = false;
    EXPECT_TRUE(WaitScriptGone(box, &sawBox));
    EXPECT_FALSE(wt::FileExists(box.Exe()));
    EXPECT_EQ("mine", wt::ReadWholeFile(box.Path("my notes.txt")));
    EXPECT_FALSE(sawBox);
}

TEST_F(SelfRemoval, LockedExecutableSurvivesAndIsNamedOnce)
{
    uh::Sandbox box("install");
    wt::MakeInstallFolder(box.Folder());
    // Held open without delete sharing, as a virus scanner might.
    HANDLE held = CreateFileA(box.Exe().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    RunAndKeepScript(box, "Molvane.exe\r\nxqvext.dll\r\n");
    EXPECT_EQ(ExpectedScript(box.Exe(), box.Folder(), box.Script()), script);

    std::vector<HWND> boxes;
    ASSERT_TRUE(uh::WaitUntil(30000, [&] { return !(boxes = WarningBoxes()).empty(); }));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(wt::Gbk(u8"卸载已经完成") + "\n" + wt::Gbk(u8"你应该手动删除 ") + box.Exe(), wt::MessageBoxText(boxes[0]));
    wt::Screenshot(boxes[0], "uninstall_locked_warning");
    PostMessageA(boxes[0], WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(wt::WaitGone(boxes[0]));
    bool sawAgain = false;
    EXPECT_TRUE(WaitScriptGone(box, &sawAgain));
    Sleep(1000);
    EXPECT_FALSE(sawAgain || !WarningBoxes().empty());
    EXPECT_TRUE(wt::FileExists(box.Exe()));
    CloseHandle(held);
}

}  // namespace
