// wine-versions: win10 win98
// The shell is told that associations changed once a setup has registered
// the document types and once an uninstall has given the extensions back,
// so that it reloads icons and commands instead of showing stale ones.
// Wine hands a change notification only to windows of the process that
// sends it, so the listening window is one made in the program's process;
// each notification notes what the registry held as it came.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>
#include <vector>

#include "res/resource_ids.h"
#include "wine/wt/dialog_driver.h"
#include "wine/wt/inside_view.h"
#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

// The association changes heard, with the class value each noted.
std::vector<std::string> AssociationChanges(const std::string& log)
{
    std::vector<std::string> values;
    for (const wt::ShellChange& change : wt::ShellChangesHeard(log))
        if (change.event == SHCNE_ASSOCCHANGED)
            values.push_back(change.classValue);
    return values;
}

// Once, after the archive type's icon was registered.
TEST(ShellNotification, SetupAnnouncesChangedAssociationsOnce)
{
    std::string folder = "C:\\Molvane\\notify", log = "C:\\shell changes.log";
    wt::MakeInstallFolder(folder, wt::Build::Release);
    wt::SetupRun run;
    ASSERT_TRUE(run.Start(folder));
    HWND setup = run.SetupDialog();
    ASSERT_TRUE(setup);
    ASSERT_TRUE(wt::ListenForShellChanges(run.Pid(), setup, log, "Molvane\\DefaultIcon"));
    wt::PressLater(setup, IDOK);
    HWND done = run.CompletionDialog(30000);
    ASSERT_TRUE(done);
    EXPECT_EQ(std::vector<std::string>{wt::Join(folder, "Molvane.exe") + ",0"}, AssociationChanges(log));
    wt::PressLater(done, IDOK);
    EXPECT_EQ(0u, run.child.Wait(15000));
    wt::CloseOtherWindows(run.Pid());
    wt::EndFolderWindowProcesses();
}

// Once, after ".xqv" was given back (it had no owner before the setup).
TEST(ShellNotification, UninstallAnnouncesChangedAssociationsOnce)
{
    wt::Sandbox box("install");
    box.RecordInterpreter();
    wt::MakeInstallFolder(box.Folder(), wt::Build::Release);
    // A machine that never had the product: no owner of ".xqv" to give back.
    wt::DeleteTree(HKEY_CLASSES_ROOT, ".xqv");
    wt::DeleteTree(HKEY_CURRENT_USER, "Software\\Molvane");
    ASSERT_EQ(0u, wt::Run("\"" + box.Exe() + "\" /setup /s", box.Folder()));
    wt::CloseOtherWindows(0);
    wt::EndFolderWindowProcesses();
    ASSERT_EQ("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", ""));
    box.WriteList("Molvane.exe\r\n");
    std::string log = wt::Join(box.Root(), "shell changes.log");
    wt::Child child;
    ASSERT_TRUE(wt::Start(child, "\"" + box.Exe() + "\"", box.Root()));
    HWND question = wt::WaitForWindow(child.pi.dwProcessId, "#32770");
    ASSERT_TRUE(question);
    ASSERT_TRUE(wt::ListenForShellChanges(child.pi.dwProcessId, question, log, ".xqv"));
    PostMessageA(question, WM_COMMAND, IDYES, 0);
    EXPECT_EQ(0u, child.Wait(30000));
    EXPECT_EQ(std::vector<std::string>{"<missing>"}, AssociationChanges(log));
    EXPECT_EQ("<missing>", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", ""));
}

}  // namespace
