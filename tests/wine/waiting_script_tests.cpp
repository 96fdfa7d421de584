// wine-versions: win98 win10
// An uninstall that finds its removal script waiting in the temporary
// folder and no list hands over to the script only when the integration is
// gone already, as an uninstall that ended between writing the script and
// starting it leaves it. After a setup a missing list is the list message,
// script or not, and nothing changes. COMSPEC names a recording stand-in,
// so a script once written stays to be found.
#include <gtest/gtest.h>

#include <string>

#include "wine/wt/dialog_driver.h"
#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

// The probe build's fault point kills the process with this exit code.
const DWORD KilledAtFaultPoint = 99;
const char ListText[] = "Molvane.exe\r\nxqvext.dll\r\nxqvnew.dat\r\nzipnew.dat\r\n";

class WaitingScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        box.RecordInterpreter();
        SetUpAgain();
    }
    // The installation folder made (again) and set up.
    void SetUpAgain()
    {
        wt::MakeInstallFolder(box.Folder(), wt::Build::Probe);
        box.WriteList(ListText);
        ASSERT_EQ(0u, wt::Run("\"" + box.Exe() + "\" /setup /s", box.Root(), 60000));
        wt::CloseOtherWindows(0);
        wt::EndFolderWindowProcesses();
        ASSERT_EQ("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", ""));
    }
    // An uninstall answered with Yes, to its end; its exit code.
    DWORD Uninstall()
    {
        wt::Child child;
        box.Run(child, IDYES);
        return child.Wait(60000);
    }
    std::string Log() const { return wt::Join(box.Root(), "probe.log"); }

    wt::Sandbox box{"Molvane"};
};

TEST_F(WaitingScript, AfterASetupAMissingListIsTheListMessage)
{
    // An uninstall leaves its script (the stand-in runs nothing), a setup
    // follows, then the user deletes the list.
    ASSERT_EQ(0u, Uninstall());
    std::string script = wt::ReadWholeFile(box.Script());
    ASSERT_NE("", script);
    SetUpAgain();
    ASSERT_EQ(script, wt::ReadWholeFile(box.Script()));
    ASSERT_TRUE(DeleteFileA(box.Path("Uninstall.lst").c_str()));
    wt::RegistryState before = wt::ReadRegistryState();
    auto links = wt::ShellFolders();
    std::string command = box.RecordedCommand();

    wt::Child child;
    box.Run(child, IDYES);
    HWND error = wt::WaitForWindow(child.pi.dwProcessId, "#32770");
    ASSERT_TRUE(error != nullptr) << "no list message";
    EXPECT_EQ(wt::Gbk(u8"无法打开列表文件 ") + box.Path("Uninstall.lst"), wt::MessageBoxText(error));
    PostMessageA(error, WM_COMMAND, IDOK, 0);
    EXPECT_EQ((DWORD)ExitNoList, child.Wait(20000));

    EXPECT_EQ("", wt::DiffRegistryStates(before, wt::ReadRegistryState()));
    EXPECT_EQ("", wt::DiffMaps(links, wt::ShellFolders()));
    EXPECT_EQ(command, box.RecordedCommand());
    EXPECT_EQ(script, wt::ReadWholeFile(box.Script()));
    EXPECT_TRUE(wt::FileExists(box.Exe()));
    EXPECT_TRUE(wt::FileExists(box.Path("Molvane.exe")));
}

// Ended right after the script was written, before the list went, and
// right after the list went, before the script was started: the next run
// completes the uninstall and starts the script.
TEST_F(WaitingScript, AnUninstallEndedBeforeItsScriptStartedIsCompletedByTheNextRun)
{
    // The steps of an uninstalling run; its last four hand over to the
    // script: before it is written, after, after the list is deleted, after
    // it is started.
    unsigned long steps = 0;
    {
        wt::WriteWholeFile(Log(), "");
        wt::ScopedEnv tracing("MOLVANE_FAULT_TRACE", "1");
        ASSERT_EQ(0u, Uninstall());
        steps = (unsigned long)wt::LogDetails(Log(), "FaultPoint").size();
    }
    ASSERT_GT(steps, 4u);
    for (unsigned long kill : {steps - 2, steps - 1}) {
        SCOPED_TRACE(kill == steps - 2 ? "after the script was written" : "after the list was deleted");
        DeleteFileA(box.Script().c_str());
        SetUpAgain();
        std::string started = box.RecordedCommand();
        {
            wt::ScopedEnv fault("MOLVANE_FAULT_AFTER", std::to_string(kill));
            ASSERT_EQ(KilledAtFaultPoint, Uninstall());
        }
        EXPECT_NE("", wt::ReadWholeFile(box.Script()));
        EXPECT_EQ(kill == steps - 2, wt::FileExists(box.Path("Uninstall.lst")));
        EXPECT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, "Software\\Molvane"));
        EXPECT_EQ(started, box.RecordedCommand());

        wt::Child child;
        box.Run(child, IDYES);
        EXPECT_TRUE(wt::MessageOrEnd(child) == nullptr) << "a message";
        EXPECT_EQ(0u, child.Wait(20000));
        EXPECT_NE(started, box.AwaitRecordedCommand()) << "no script started";
        EXPECT_FALSE(wt::FileExists(box.Path("Uninstall.lst")));
        EXPECT_FALSE(wt::FileExists(box.Path("Molvane.exe")));
    }
}

}  // namespace
