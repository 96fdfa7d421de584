// wine-versions: win10 win98
// One setup or uninstall at a time: a second one started while the first
// runs changes nothing, brings the first one's window to the front (or,
// where the first has none, says that another one runs) and ends with its
// own exit code; the service switches of the removal script are not held
// back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wine/wt/dialog_driver.h"
#include "wine/wt/round_trip_model.h"
#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

const char HeldBack[] = "another instance runs";

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// A window of the test process that holds the foreground until the second
// instance takes it away for the first.
class Bystander {
public:
    Bystander()
    {
        window = CreateWindowExA(0, "STATIC", "bystander", WS_POPUP | WS_VISIBLE, 0, 0, 80, 40, NULL, NULL, NULL, NULL);
        SetForegroundWindow(window);
        Pump();
    }
    ~Bystander() { DestroyWindow(window); }
    static void Pump()
    {
        MSG m;
        while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
    }
    HWND window;
};

std::string AlreadyRunning() { return wt::Gbk(u8"另一个 Molvane 安装或卸载程序正在运行。"); }

// The message of a run held back, when it shows one.
HWND AlreadyRunningBox(wt::Child& child)
{
    for (HWND w : wt::TopWindows(child.pi.dwProcessId))
        if (wt::MessageBoxText(w) == AlreadyRunning())
            return w;
    return nullptr;
}

// Starts both, then waits until one of them is held back: it ends by
// itself, having brought the other's window to the front, or, when the
// other has no window yet, it says that another one runs (the message is
// checked and answered). Returns the index of the one still running, or -1;
// the one held back has ended with its exit code.
int StartTogether(wt::Child (&children)[2], const std::string& commandLine, const std::string& folder,
                  const std::string& caption)
{
    for (wt::Child& c : children)
        if (!wt::Start(c, commandLine, folder))
            return -1;
    int running = -1;
    wt::WaitUntil(20000, [&] {
        for (int i = 0; i < 2; ++i) {
            HWND box = children[i].Wait(0) == STILL_ACTIVE ? AlreadyRunningBox(children[i]) : nullptr;
            if (box) {
                EXPECT_EQ(caption, wt::Text(box));
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
            if (box || children[i].Wait(0) != STILL_ACTIVE) {
                running = 1 - i;
                return true;
            }
        }
        return false;
    });
    if (running >= 0)
        EXPECT_EQ((DWORD)ExitClaimHeld, children[1 - running].Wait(20000));
    return running;
}

TEST(SingleInstance, TwoUninstallsStartedTogetherUninstallOnce)
{
    wt::Sandbox box("Molvane");
    wt::MakeInstallFolder(box.Folder(), wt::Build::Probe);
    box.WriteList("Molvane.exe\r\nxqvext.dll\r\nxqvnew.dat\r\nzipnew.dat\r\n");
    wt::SeedForeignOwners();
    wt::RegistryState before = wt::ReadRegistryState();
    auto links = wt::ShellFolders();
    ASSERT_EQ(0u, wt::Run(Quoted(box.Exe()) + " /setup /s", box.Root(), 60000));
    wt::CloseOtherWindows(0);
    ASSERT_EQ("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", ""));

    wt::Child both[2];
    int first = StartTogether(both, Quoted(box.Exe()), box.Root(), wt::UninstallCaption());
    ASSERT_GE(first, 0) << "neither uninstall was held back";
    // The one held back asked nothing and changed nothing.
    EXPECT_EQ(std::vector<std::string>{HeldBack}, wt::LogDetails(wt::Join(box.Root(), "probe.log"), "SingleInstance"));
    EXPECT_EQ("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", ""));
    EXPECT_TRUE(wt::FileExists(box.Path("Uninstall.lst")));

    wt::AnswerConfirmation(both[first], IDYES);
    EXPECT_EQ(0u, both[first].Wait(60000));
    if (wt::NtFamily())
        EXPECT_TRUE(
            wt::WaitUntil(30000, [&] { return !wt::FileExists(box.Folder()) && !wt::FileExists(box.Script()); }))
            << "left: " << wt::DiffMaps({}, wt::FolderTree(box.Folder()));
    else
        EXPECT_FALSE(wt::FileExists(box.Path("Molvane.exe")));
    std::string report;
    EXPECT_EQ("", wt::UnexpectedDifferences(before, wt::ReadRegistryState(), &report)) << report;
    EXPECT_EQ("", wt::DiffMaps(links, wt::ShellFolders()));
    EXPECT_EQ("Foreign.zip", wt::ReadString(HKEY_CLASSES_ROOT, ".zip", ""));
}

TEST(SingleInstance, ASecondUninstallBringsTheFirstOnesQuestionToTheFront)
{
    wt::Sandbox box("Molvane");
    wt::MakeInstallFolder(box.Folder(), wt::Build::Probe);
    box.WriteList("Molvane.exe\r\n");
    wt::Child first;
    ASSERT_TRUE(wt::Start(first, Quoted(box.Exe()), box.Root()));
    HWND question = wt::WaitForWindow(first.pi.dwProcessId, "#32770");
    ASSERT_TRUE(question != nullptr);
    Bystander bystander;
    ASSERT_EQ(bystander.window, GetForegroundWindow());

    EXPECT_EQ((DWORD)ExitClaimHeld, wt::Run(Quoted(box.Exe()), box.Root(), 20000));
    // The second run has asked for the switch when it ends; the first one's
    // thread takes the foreground when it gets to its messages, which on a
    // busy machine may be a moment later (meanwhile no window has it).
    EXPECT_TRUE(wt::WaitUntil(5000, [] {
        Bystander::Pump();
        return GetForegroundWindow() != NULL;
    }));
    EXPECT_EQ(question, GetForegroundWindow());
    EXPECT_TRUE(wt::TopWindows(first.pi.dwProcessId).size() == 1u);

    wt::AnswerConfirmation(first, IDNO);
    EXPECT_EQ(0u, first.Wait(20000));
    EXPECT_TRUE(wt::FileExists(box.Path("Uninstall.lst")));
}

// Link files record their targets' times, which a new folder changes.
std::vector<std::string> Names(const std::map<std::string, std::string>& tree)
{
    std::vector<std::string> names;
    for (auto& entry : tree)
        names.push_back(entry.first);
    return names;
}

TEST(SingleInstance, TwoSetupsStartedTogetherSetUpOnce)
{
    // A folder of its own: on the 95 family an earlier test's removal script
    // may still be running under Wine, and it deletes by path.
    wt::Sandbox box("Molvane setups");
    wt::MakeInstallFolder(box.Folder(), wt::Build::Probe);
    box.WriteList("Molvane.exe\r\nxqvext.dll\r\nxqvnew.dat\r\nzipnew.dat\r\n");
    wt::SeedForeignOwners();
    wt::RegistryState before = wt::ReadRegistryState();
    auto links = wt::ShellFolders();

    wt::Child both[2];
    int first = StartTogether(both, Quoted(box.Exe()) + " /setup", box.Root(), wt::Gbk(u8"Molvane 压缩专家"));
    ASSERT_GE(first, 0) << "neither setup was held back";
    EXPECT_EQ(std::vector<std::string>{HeldBack}, wt::LogDetails(wt::Join(box.Root(), "probe.log"), "SingleInstance"));
    // Nothing written yet: the running one still shows its dialog.
    EXPECT_EQ("", wt::UnexpectedDifferences(before, wt::ReadRegistryState()));
    HWND dialog = wt::WaitForDialogWith(both[first].pi.dwProcessId, 5119);
    ASSERT_TRUE(dialog != nullptr);
    wt::PressLater(dialog, IDOK);
    HWND done = wt::WaitForDialogWith(both[first].pi.dwProcessId, 5107, 30000, 5119);
    ASSERT_TRUE(done != nullptr);
    wt::PressLater(done, IDOK);
    EXPECT_EQ(0u, both[first].Wait(30000));
    wt::CloseOtherWindows(0);
    wt::RegistryState twice = wt::ReadRegistryState();
    auto twiceLinks = wt::ShellFolders();

    // The state of one setup: undone and done again, alone, it is the same.
    wt::Child uninstall;
    box.Run(uninstall, IDYES);
    EXPECT_EQ(0u, uninstall.Wait(60000));
    // The script deletes the executable before it removes the folder: the
    // folder is made again only once the script has ended.
    ASSERT_TRUE(box.FinishRemovalScripts());
    wt::MakeInstallFolder(box.Folder(), wt::Build::Probe);
    ASSERT_EQ(0u, wt::Run(Quoted(box.Exe()) + " /setup /s", box.Root(), 60000));
    wt::CloseOtherWindows(0);
    wt::RegistryState once = wt::ReadRegistryState();
    EXPECT_EQ("", wt::Diff(twice.classes, once.classes));
    EXPECT_EQ("", wt::Diff(twice.user, once.user));
    EXPECT_EQ("", wt::Diff(twice.uninstall, once.uninstall));
    EXPECT_EQ("", wt::Diff(twice.appPaths, once.appPaths));
    EXPECT_EQ(Names(twiceLinks), Names(wt::ShellFolders()));
}

TEST(SingleInstance, TheRemovalScriptsSwitchesAreNotHeldBack)
{
    wt::Sandbox box("Molvane");
    wt::MakeInstallFolder(box.Folder(), wt::Build::Probe);
    box.WriteList("Molvane.exe\r\n");
    wt::Child first;
    ASSERT_TRUE(wt::Start(first, Quoted(box.Exe()), box.Root()));
    ASSERT_TRUE(wt::WaitForWindow(first.pi.dwProcessId, "#32770") != nullptr);

    EXPECT_EQ(0u, wt::Run(Quoted(box.Exe()) + " /wait", box.Root(), 20000));
    // "/warning" shows its message all the same.
    EXPECT_EQ(0u, box.RunWarning());
    EXPECT_TRUE(wt::LogDetails(wt::Join(box.Root(), "probe.log"), "SingleInstance").empty());

    wt::AnswerConfirmation(first, IDNO);
    EXPECT_EQ(0u, first.Wait(20000));
}

}  // namespace

namespace {

// The claim's mutex, in the logon session's namespace where there is one.

// The claim held by another process that shows no window: a run hung
// without its window, or any program that holds the mutex. Nothing is
// written; a run with a user says that another one runs; each ends with the
// claim's exit code. A silent setup first waits for the claim.
class ClaimHeld : public ::testing::Test {
protected:
    void SetUp() override
    {
        wt::MakeInstallFolder(box.Folder(), wt::Build::Probe);
        box.WriteList("Molvane.exe\r\n");
        mutex = CreateMutexA(nullptr, TRUE, wt::ClaimName().c_str());
        ASSERT_TRUE(mutex != nullptr);
        ASSERT_NE((DWORD)ERROR_ALREADY_EXISTS, GetLastError());
        before = wt::ReadRegistryState();
        links = wt::ShellFolders();
    }
    void TearDown() override
    {
        if (mutex) {
            ReleaseMutex(mutex);
            CloseHandle(mutex);
        }
    }
    void ExpectNothingWritten()
    {
        EXPECT_EQ("", wt::DiffRegistryStates(before, wt::ReadRegistryState()));
        EXPECT_EQ("", wt::DiffMaps(links, wt::ShellFolders()));
        EXPECT_TRUE(wt::FileExists(box.Path("Uninstall.lst")));
        EXPECT_TRUE(wt::FileExists(box.Path("Molvane.exe")));
    }
    std::string Log() const { return wt::Join(box.Root(), "probe.log"); }

    wt::Sandbox box{"Molvane claimed"};
    HANDLE mutex = nullptr;
    wt::RegistryState before;
    std::map<std::string, std::string> links;
};

TEST_F(ClaimHeld, SetupAndUninstallWithAUserSayAnotherRuns)
{
    const struct {
        const char* switches;
        std::string caption;
    } cases[] = {
        {" /setup", wt::Gbk(u8"Molvane 压缩专家")},
        {"", wt::UninstallCaption()},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.switches);
        wt::Child run;
        ASSERT_TRUE(wt::Start(run, Quoted(box.Exe()) + c.switches, box.Root()));
        HWND message = wt::WaitForWindow(run.pi.dwProcessId, "#32770");
        ASSERT_TRUE(message != nullptr) << "no message";
        EXPECT_EQ(AlreadyRunning(), wt::MessageBoxText(message));
        EXPECT_EQ(c.caption, wt::Text(message));
        EXPECT_TRUE(GetDlgItem(message, IDOK) != nullptr);
        EXPECT_EQ(1u, wt::TopWindows(run.pi.dwProcessId).size());
        PostMessageA(message, WM_COMMAND, IDOK, 0);
        EXPECT_EQ((DWORD)ExitClaimHeld, run.Wait(20000));
        ExpectNothingWritten();
    }
}

// It waits half a minute, then gives up without a window.
TEST_F(ClaimHeld, SilentSetupWaitsThenEndsWithTheClaimsCode)
{
    wt::Child run;
    ASSERT_TRUE(wt::Start(run, Quoted(box.Exe()) + " /setup /s", box.Root()));
    EXPECT_TRUE(wt::WaitUntil(20000, [&] { return !wt::LogDetails(Log(), "SingleInstance").empty(); }));
    EXPECT_TRUE(wt::TopWindows(run.pi.dwProcessId).empty());
    EXPECT_EQ((DWORD)ExitClaimHeld, run.Wait(60000));
    EXPECT_EQ((std::vector<std::string>{"waits", HeldBack}), wt::LogDetails(Log(), "SingleInstance"));
    ExpectNothingWritten();
}

TEST_F(ClaimHeld, SilentSetupRunsOnceTheClaimIsReleased)
{
    wt::Child run;
    ASSERT_TRUE(wt::Start(run, Quoted(box.Exe()) + " /setup /s", box.Root()));
    ASSERT_TRUE(wt::WaitUntil(20000, [&] { return !wt::LogDetails(Log(), "SingleInstance").empty(); }));
    ExpectNothingWritten();
    ReleaseMutex(mutex);
    EXPECT_EQ(0u, run.Wait(60000));
    wt::CloseOtherWindows(0);
    EXPECT_EQ((std::vector<std::string>{"waits"}), wt::LogDetails(Log(), "SingleInstance"));
    EXPECT_EQ("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", ""));
    wt::Child uninstall;
    box.Run(uninstall, IDYES);
    EXPECT_EQ(0u, uninstall.Wait(60000));
}

// The claim is the mutex owned: a process that only has it open holds
// nobody back.
TEST(Claim, AMutexMerelyOpenHoldsNobodyBack)
{
    wt::Sandbox box("Molvane open");
    wt::MakeInstallFolder(box.Folder(), wt::Build::Probe);
    box.WriteList("Molvane.exe\r\n");
    HANDLE open = CreateMutexA(nullptr, FALSE, wt::ClaimName().c_str());
    ASSERT_TRUE(open != nullptr);
    wt::Child run;
    box.Run(run, IDNO);
    EXPECT_EQ(0u, run.Wait(20000));
    EXPECT_TRUE(wt::LogDetails(wt::Join(box.Root(), "probe.log"), "SingleInstance").empty());
    CloseHandle(open);
}

}  // namespace
