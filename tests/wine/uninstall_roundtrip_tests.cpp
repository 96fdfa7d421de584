// wine-versions: win98 winme win2k winxp win7 win10
// A whole life of the product under each Windows version: foreign owners of
// .zip, .cab and .iso, a silent setup, then uninstall through the removal
// script. Afterwards the registry and the shell folders must be as before
// setup, apart from the differences the product's design leaves (the model
// in round_trip_model.h).
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "wine/wt/round_trip_model.h"
#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

TEST(RoundTrip, SetupThenUninstallLeavesOnlyWhatTheDesignLeaves)
{
    wt::Sandbox box("Molvane");
    wt::MakeInstallFolder(box.Folder(), wt::Build::Release);
    wt::WriteWholeFile(box.Path("Uninstall.lst"),
                  "Molvane.exe\r\nxqvext.dll\r\nxqvnew.dat\r\nzipnew.dat\r\nMolvane.hlp\r\nXqv.txt\r\n");
    wt::WriteWholeFile(box.Path("Molvane.hlp"), "help");
    wt::WriteWholeFile(box.Path("Xqv.txt"), "manual");
    wt::SeedForeignOwners();
    wt::RegistryState before = wt::ReadRegistryState();
    auto links = wt::ShellFolders();

    // Started from outside the installation folder: the folder window that
    // setup opens afterwards is a new explorer process under Wine, and it
    // would keep the current directory it inherits, so "rd" could not
    // remove that folder.
    ASSERT_EQ(0u, wt::Run("\"" + box.Exe() + "\" /setup /s", box.Root(), 60000));
    ASSERT_EQ("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", "")) << "setup did not associate .xqv";
    EXPECT_EQ("Molvane.ZIP", wt::ReadString(HKEY_CLASSES_ROOT, ".zip", ""));
    EXPECT_EQ("Foreign.iso", wt::ReadString(HKEY_CLASSES_ROOT, ".iso", ""));

    wt::Child child;
    box.Run(child, IDYES);
    EXPECT_EQ(0u, child.Wait(60000));
    if (wt::NtFamily()) {
        EXPECT_TRUE(
            wt::WaitUntil(30000, [&] { return !wt::FileExists(box.Folder()) && !wt::FileExists(box.Script()); }))
            << "the removal script did not finish; left: " << wt::DiffMaps({}, wt::FolderTree(box.Folder()));
    } else {
        // Wine's cmd.exe takes the quoted path behind the 95 family's
        // "start /wait" for a window title and waits there (Windows 95's own
        // START does not), so only the script's existence is looked at here.
        EXPECT_TRUE(wt::WaitUntil(10000, [&] { return wt::FileExists(box.Script()); }));
        EXPECT_FALSE(wt::FileExists(box.Path("Molvane.exe")));
    }

    wt::RegistryState after = wt::ReadRegistryState();
    std::string report;
    std::string unexpected = wt::UnexpectedDifferences(before, after, &report);
    printf("Differences after the round trip:\n%s", report.c_str());
    EXPECT_EQ("", unexpected);
    EXPECT_EQ("", wt::DiffMaps(links, wt::ShellFolders()));
    EXPECT_EQ("Foreign.zip", wt::ReadString(HKEY_CLASSES_ROOT, ".zip", ""));
    EXPECT_EQ("Foreign.cab", wt::ReadString(HKEY_CLASSES_ROOT, ".cab", ""));
}

}  // namespace
