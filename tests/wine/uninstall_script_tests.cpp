// wine-versions: win10 win98
// The removal script: its bytes and the interpreter's command line under
// each family (through a recording stand-in named by COMSPEC), the standard
// handles the 95 family gives the interpreter, the message shown when the
// script cannot run, and the real self-removal through Wine's cmd.exe under
// the NT family. Under win98 Wine's cmd takes the first quoted argument of
// "start" as a window title, so the 95-family script would wait there; only
// its bytes are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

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
    std::string s = (wt::NtFamily() ? "" : "start /wait ") + exe + " /wait\r\n";
    for (int i = 0; i < 5; ++i)
        s += "del " + exe + "\r\nrd " + folder + "\r\nif not exist " + exe + " goto done\r\n";
    return s + ":done\r\nif exist " + exe + " " + exe + " /warning\r\ndel \"" + Doubled(scriptPath) + "\"";
}

std::string ExpectedCommand(const wt::Sandbox& box)
{
    std::string script = "\"" + box.Script() + "\"";
    if (wt::NtFamily())
        script = "\"" + script + "\"";
    return "\"" + wt::Env("COMSPEC") + (wt::NtFamily() ? "\" /d /v:off /c " : "\" /c ") + script + "\r\n";
}

// A folder name with blanks, a Chinese name, a percent sign, '&' and
// parentheses: each must reach the interpreter as it is.
std::string AwkwardName() { return wt::Acp(u8"测试 100% & (x)"); }

// The uninstall run up to its exit, with the list given.
void Uninstall(const wt::Sandbox& box, const std::string& list)
{
    box.WriteList(list);
    wt::Child child;
    box.Run(child, IDYES);
    EXPECT_EQ(0u, child.Wait(20000));
}

TEST(RemovalScript, BytesAndInterpreterCommandOfTheFamily)
{
    wt::Sandbox box(AwkwardName(), "temp & more");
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
    wt::Sandbox box("unused");
    box.RecordInterpreter();
    const std::string exe = "C:\\Uninstall.exe";
    ASSERT_TRUE(wt::CopyOne(wt::Join(wt::ProbeDir(), "Uninstall.exe"), exe));
    wt::WriteWholeFile("C:\\Uninstall.lst", "uninstall root file.txt\r\n");
    wt::WriteWholeFile("C:\\uninstall root file.txt", "x");
    wt::Child child;
    ASSERT_TRUE(wt::Start(child, "\"" + exe + "\"", box.Root()));
    wt::AnswerConfirmation(child, IDYES);
    EXPECT_EQ(0u, child.Wait(20000));
    EXPECT_NE("", box.AwaitRecordedCommand());
    EXPECT_EQ(ExpectedScript(exe, "C:\\", box.Script()), wt::ReadWholeFile(box.Script()));
    EXPECT_FALSE(wt::FileExists("C:\\uninstall root file.txt"));
    EXPECT_FALSE(wt::FileExists("C:\\Uninstall.lst"));
    DeleteFileA(exe.c_str());
}

// COMSPEC for the processes the test starts, or none at all; the old value
// comes back at the end of the scope.
class ScopedInterpreter {
public:
    explicit ScopedInterpreter(const char* value) : old_(wt::Env("COMSPEC"))
    {
        SetEnvironmentVariableA("COMSPEC", value);
    }
    ~ScopedInterpreter() { SetEnvironmentVariableA("COMSPEC", old_.c_str()); }

private:
    std::string old_;
};

std::string ManualDeletionText(const std::string& path)
{
    return wt::Gbk(u8"卸载已经完成") + "\n" + wt::Gbk(u8"你应该手动删除 ") + path;
}

// The uninstall run up to the message it shows when the script cannot run;
// the message is checked and closed.
void UninstallToMessage(const wt::Sandbox& box, const std::string& list)
{
    box.WriteList(list);
    wt::Child child;
    box.Run(child, IDYES);
    HWND message = wt::WaitForWindow(child.pi.dwProcessId, "#32770");
    ASSERT_TRUE(message != nullptr) << "no manual-deletion message";
    EXPECT_EQ(wt::UninstallCaption(), wt::Text(message));
    EXPECT_EQ(ManualDeletionText(box.Exe()), wt::MessageBoxText(message));
    EXPECT_TRUE(GetDlgItem(message, IDOK) != nullptr);
    EXPECT_TRUE(GetDlgItem(message, IDCANCEL) == nullptr);
    PostMessageA(message, WM_COMMAND, IDOK, 0);
    EXPECT_EQ((DWORD)ExitNoScript, child.Wait(20000));
}

// Folder names with what the batch language gives a meaning to: a script
// for each, or, where the interpreter's command line cannot carry the
// script's path, the manual-deletion message and nothing started.
TEST(RemovalScript, FolderNamesCarriedOrTold)
{
    const struct {
        const char* install;
        const char* temp;
        bool carried;
    } cases[] = {
        {"wow!", "temp", true},
        {"install", "temp 100%", true},
        {"install", "temp!", true},
        {"a^b=c;d,e'f", "[x]{y}~z@#", true},
        {"install", "temp %OS% 100%", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.install) + " | " + c.temp);
        wt::Sandbox box(c.install, c.temp);
        box.RecordInterpreter();
        wt::MakeInstallFolder(box.Folder());
        if (c.carried) {
            Uninstall(box, "Molvane.exe\r\n");
            EXPECT_EQ(ExpectedCommand(box), box.AwaitRecordedCommand());
            EXPECT_EQ(ExpectedScript(box.Exe(), box.Folder(), box.Script()), wt::ReadWholeFile(box.Script()));
        } else {
            UninstallToMessage(box, "Molvane.exe\r\n");
            Sleep(500);
            EXPECT_FALSE(wt::FileExists(box.Script()));
            EXPECT_EQ("", box.RecordedCommand());
        }
        EXPECT_TRUE(wt::FileExists(box.Exe()));
        EXPECT_FALSE(wt::FileExists(box.Path("Molvane.exe")));
    }
}

std::string ShortForm(const std::string& path)
{
    char buffer[MAX_PATH];
    DWORD n = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
    return n && n < sizeof buffer ? buffer : "";
}

std::string LongForm(const std::string& path)
{
    char buffer[MAX_PATH];
    DWORD n = GetLongPathNameA(path.c_str(), buffer, sizeof buffer);
    return n && n < sizeof buffer ? buffer : "";
}

// Installation folders of 22, 60 and 120 bytes. The 95 family's interpreter
// reads 127 bytes of a line, so its script names the paths by their short
// forms where a line of the long ones would be longer, and each still
// names the same file; the NT family's keeps the long forms.
TEST(RemovalScript, The95FamilysLinesNameTheSameFilesWithin127Bytes)
{
    const std::string root = "C:\\uninstall sandbox\\";
    for (size_t length : {22u, 60u, 120u}) {
        std::string name = length == 22 ? "a" : "Molvane Archiver " + std::string(length - root.size() - 17, 'x');
        SCOPED_TRACE(length);
        wt::Sandbox box(name);
        ASSERT_EQ(length, box.Folder().size());
        box.RecordInterpreter();
        wt::MakeInstallFolder(box.Folder());
        std::string exe = box.Exe(), folder = box.Folder(), temp = wt::Join(box.Root(), "temp");
        bool shortForms = !wt::NtFamily() && 2 * exe.size() + 23 > 127;
        if (shortForms) {
            exe = ShortForm(exe);
            folder = ShortForm(folder);
            temp = ShortForm(temp);
            ASSERT_NE("", exe);
            EXPECT_EQ(0, lstrcmpiA(LongForm(exe).c_str(), box.Exe().c_str())) << exe;
            EXPECT_EQ(0, lstrcmpiA(LongForm(folder).c_str(), box.Folder().c_str())) << folder;
        }
        Uninstall(box, "Molvane.exe\r\n");
        EXPECT_EQ(ExpectedCommand(box), box.AwaitRecordedCommand());
        std::string script = wt::ReadWholeFile(box.Script());
        EXPECT_EQ(ExpectedScript(exe, folder, wt::Join(temp, "Uninstall_Xqv.Bat")), script);
        for (size_t at = 0, end; !wt::NtFamily() && at < script.size(); at = end + 2) {
            end = std::min(script.find("\r\n", at), script.size());
            EXPECT_LE(end - at, 127u) << script.substr(at, end - at);
        }
    }
}

// An interpreter that does not start, and no temporary folder: the user is
// told what is left, and no script stays behind.
TEST(RemovalScript, ScriptThatCannotRunIsNeverSilent)
{
    {
        wt::Sandbox box("install");
        ScopedInterpreter nothing("C:\\nowhere\\cmd.exe");
        wt::MakeInstallFolder(box.Folder());
        UninstallToMessage(box, "Molvane.exe\r\n");
        EXPECT_FALSE(wt::FileExists(box.Script()));
        EXPECT_TRUE(wt::FileExists(box.Exe()));
    }
    {
        wt::Sandbox box("install", "gone");
        RemoveDirectoryA(wt::Join(box.Root(), "gone").c_str());
        wt::MakeInstallFolder(box.Folder());
        UninstallToMessage(box, "Molvane.exe\r\n");
        EXPECT_FALSE(wt::FileExists(box.Script()));
        EXPECT_TRUE(wt::FileExists(box.Exe()));
    }
}

// With COMSPEC unset or empty the 95 family starts COMMAND.COM of the
// Windows folder (Wine has none: a recording stand-in takes its place).
TEST(RemovalScript, NoComspecStartsTheWindowsFoldersCommandCom)
{
    if (wt::NtFamily())
        GTEST_SKIP() << "the NT family's fall-back runs the real cmd (SelfRemoval)";
    char windows[MAX_PATH];
    ASSERT_NE(0u, GetWindowsDirectoryA(windows, sizeof windows));
    std::string standIn = wt::Join(windows, "COMMAND.COM"), log = wt::Join(windows, "Molvane.log");
    ASSERT_TRUE(wt::CopyOne(wt::Join(wt::ReleaseDir(), "Molvane.exe"), standIn));
    for (const char* value : {(const char*)nullptr, ""}) {
        DeleteFileA(log.c_str());
        wt::Sandbox box("install");
        ScopedInterpreter none(value);
        wt::MakeInstallFolder(box.Folder());
        Uninstall(box, "Molvane.exe\r\n");
        box.FinishRemovalScripts();
        EXPECT_EQ("\"" + standIn + "\" /c \"" + box.Script() + "\"\r\n", wt::ReadWholeFile(log)) << (value ? "empty" : "unset");
    }
    DeleteFileA(standIn.c_str());
    DeleteFileA(log.c_str());
}

// What the interpreter an uninstall starts was given, as the reporting
// stand-in (tests/wine/programs/handle_report) writes it: "handles.txt",
// its standard handles, or "startup.txt", its start-up information.
std::string InterpreterReport(const char* name)
{
    wt::Sandbox box("install");
    std::string reporter = wt::Join(box.Root(), "reporter\\handle_report.exe");
    wt::MakeDirs(wt::Join(box.Root(), "reporter"));
    EXPECT_TRUE(wt::CopyOne(wt::Join(wt::TestBinaryFolder(), "handle_report.exe"), reporter));
    ScopedInterpreter interpreter(reporter.c_str());
    wt::MakeInstallFolder(box.Folder());
    Uninstall(box, "Molvane.exe\r\n");
    std::string report = wt::Join(box.Root(), std::string("reporter\\") + name);
    EXPECT_TRUE(wt::WaitUntil(10000, [&] { return wt::FileExists(report); })) << "no " << name;
    Sleep(200);
    return wt::ReadWholeFile(report);
}

// The 95 family starts the interpreter detached, its standard handles all
// on the NUL device: a character device, no console, writes accepted.
TEST(RemovalScript, InterpreterOfThe95FamilyGetsTheNulDevice)
{
    if (wt::NtFamily())
        GTEST_SKIP() << "the NT family starts the interpreter hidden with its own handles";
    EXPECT_EQ("input 2 0 1\r\noutput 2 0 1\r\nerror 2 0 1\r\nsame 1\r\n", InterpreterReport("handles.txt"));
}

// The interpreter's window never shows: the NT family starts it hidden
// (STARTF_USESHOWWINDOW with SW_HIDE), so that no console window flashes
// up at the end of every uninstall; the 95 family starts it detached, with
// no console at all, and its standard handles (STARTF_USESTDHANDLES).
TEST(RemovalScript, InterpreterStartsWithoutAWindowShowing)
{
    EXPECT_EQ(wt::NtFamily() ? "startup 1 0\r\nconsole window 0\r\n" : "startup 100 0\r\nconsole window 0\r\n",
              InterpreterReport("startup.txt"));
}

class SelfRemoval : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!wt::NtFamily())
            GTEST_SKIP() << "Wine's start cannot run the 95-family script";
    }
    // Any box that the /warning run shows.
    static std::vector<HWND> WarningBoxes() { return wt::WindowsWithCaption("#32770", wt::UninstallCaption()); }

    // Runs the uninstaller with the real interpreter and reads the script
    // while the /wait run keeps it from running on.
    void RunAndKeepScript(const wt::Sandbox& box, const std::string& list)
    {
        Uninstall(box, list);
        script = wt::ReadWholeFile(box.Script());
    }
    // Waits for the script to end, watching for warning boxes meanwhile.
    bool WaitScriptGone(const wt::Sandbox& box, bool* sawBox)
    {
        return wt::WaitUntil(30000, [&] {
            if (!WarningBoxes().empty())
                *sawBox = true;
            return !wt::FileExists(box.Script());
        });
    }
    std::string script;
};

TEST_F(SelfRemoval, ExecutableFolderAndScriptGo)
{
    wt::Sandbox box(AwkwardName(), "temp & more");
    wt::MakeInstallFolder(box.Folder());
    wt::MakeDirs(box.Path("sub"));
    wt::WriteWholeFile(box.Path("sub\\file.txt"), "x");
    RunAndKeepScript(box, "sub\r\nsub\\file.txt\r\nMolvane.exe\r\nxqvext.dll\r\n");
    EXPECT_EQ(ExpectedScript(box.Exe(), box.Folder(), box.Script()), script);
    bool sawBox = false;
    EXPECT_TRUE(WaitScriptGone(box, &sawBox));
    EXPECT_TRUE(wt::WaitUntil(10000, [&] { return !wt::FileExists(box.Folder()); }));
    EXPECT_FALSE(wt::FileExists(box.Exe()));
    EXPECT_FALSE(sawBox);
}

// With COMSPEC unset or empty the NT family runs cmd.exe of the system folder.
TEST_F(SelfRemoval, NoComspecRunsTheSystemFoldersCmd)
{
    for (const char* value : {(const char*)nullptr, ""}) {
        SCOPED_TRACE(value ? "empty" : "unset");
        wt::Sandbox box("install");
        ScopedInterpreter none(value);
        wt::MakeInstallFolder(box.Folder());
        RunAndKeepScript(box, "Molvane.exe\r\nxqvext.dll\r\n");
        EXPECT_EQ(ExpectedScript(box.Exe(), box.Folder(), box.Script()), script);
        bool sawBox = false;
        EXPECT_TRUE(WaitScriptGone(box, &sawBox));
        EXPECT_TRUE(wt::WaitUntil(10000, [&] { return !wt::FileExists(box.Folder()); }));
        EXPECT_FALSE(sawBox);
    }
}

TEST_F(SelfRemoval, UnlistedUserFileKeepsTheFolderSilently)
{
    wt::Sandbox box("install");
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
    wt::Sandbox box("install");
    wt::MakeInstallFolder(box.Folder());
    // Held open without delete sharing, as a virus scanner might.
    HANDLE held = CreateFileA(box.Exe().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    RunAndKeepScript(box, "Molvane.exe\r\nxqvext.dll\r\n");
    EXPECT_EQ(ExpectedScript(box.Exe(), box.Folder(), box.Script()), script);

    std::vector<HWND> boxes;
    ASSERT_TRUE(wt::WaitUntil(30000, [&] { return !(boxes = WarningBoxes()).empty(); }));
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
