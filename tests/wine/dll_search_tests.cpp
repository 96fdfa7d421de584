// wine-versions: win10 win98
// Only system code from the system folder: a DLL planted in the
// installation folder under the name of a DLL that a run loads is never
// loaded, in setup (silent and with its dialogs), uninstall, "/wait" and
// "/warning". Windows looks into the application's folder first; Wine
// does that for a DLL it is told to take native first, which the
// AppDefaults\Uninstall.exe\DllOverrides key does here for every planted
// name. The planted DLL is a marker that writes a file when it is loaded.
// Both ways the program keeps the folder out are run: the search restricted
// to the system folder (SetDefaultDllDirectories), and, where kernel32
// lacks that call, the system's DLLs loaded by their full paths (forced in
// the probe build, which hides the call).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "wine/wt/dialog_driver.h"
#include "wine/wt/shell_link.h"
#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

// What a run loads after the loader has started it, as traced under Wine
// (src/support/dll_search.cpp has the list with where each comes from).
const char* const TracedNames[] = {"ole32.dll",   "combase.dll",  "gdi32.dll",   "user32.dll",  "zlib1.dll",
                                   "version.dll", "win32u.dll",   "rpcrt4.dll",  "imm32.dll",   "uxtheme.dll",
                                   "riched32.dll", "riched20.dll", "oleaut32.dll", "usp10.dll",  "comctl32.dll",
                                   "msimg32.dll", "shell32.dll",  "shlwapi.dll", "shcore.dll",  "winex11.drv"};
const char Overrides[] = "Software\\Wine\\AppDefaults\\Uninstall.exe\\DllOverrides";

enum class Search { Restricted, FullPaths };

std::string SearchName(const ::testing::TestParamInfo<Search>& info)
{
    return info.param == Search::Restricted ? "Restricted" : "FullPaths";
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

class PlantedDlls : public ::testing::TestWithParam<Search> {
protected:
    void SetUp() override
    {
        box.RecordInterpreter();
        bool restricted = GetParam() == Search::Restricted;
        wt::MakeInstallFolder(box.Folder(), restricted ? wt::Build::Release : wt::Build::Probe);
        box.WriteList("Molvane.exe\r\n");
        wt::MakeDirs(markers);
        std::string marker = wt::Join(wt::TestBinaryFolder(), "marker.dll");
        ASSERT_TRUE(wt::FileExists(marker)) << marker;
        for (const char* name : TracedNames) {
            // Wine's display driver, which no Windows has, cannot be
            // loaded ahead by its path without breaking Wine's painting;
            // the systems without the restricted search have none.
            if (!restricted && std::string(name) == "winex11.drv")
                continue;
            ASSERT_TRUE(wt::CopyOne(marker, box.Path(name))) << name;
            std::string base = std::string(name).substr(0, std::string(name).rfind('.'));
            ASSERT_TRUE(wt::SetString(HKEY_CURRENT_USER, Overrides, name == std::string("winex11.drv") ? name : base,
                                      "native,builtin"));
        }
        // The language module, the one DLL of the folder that is loaded on
        // purpose (by its full path): it shows that a marker planted where
        // the program loads from does tell. It carries no resources, so the
        // program's own serve.
        ASSERT_TRUE(wt::CopyOne(marker, box.Path("xqvlng.dll")));
        env.reset(new wt::ScopedEnv("MOLVANE_MARKER_DIR", markers));
        if (!restricted)
            hide.reset(new wt::ScopedEnv("MOLVANE_HIDDEN_EXPORTS", "SetDefaultDllDirectories"));
    }
    void TearDown() override
    {
        wt::CloseOtherWindows(0);
        wt::EndFolderWindowProcesses();
        wt::DeleteTree(HKEY_CURRENT_USER, Overrides);
        wt::RemoveTree(markers);
    }
    // The markers written since the last call, which clears them.
    std::vector<std::string> Loaded()
    {
        std::vector<std::string> names = wt::FolderEntries(markers);
        for (const std::string& name : names)
            DeleteFileA(wt::Join(markers, name).c_str());
        std::sort(names.begin(), names.end());
        return names;
    }
    void ExpectOnlyTheLanguageModule() { EXPECT_EQ(std::vector<std::string>{"xqvlng.dll.loaded"}, Loaded()); }
    void SilentSetup()
    {
        EXPECT_EQ(0u, wt::Run(Quoted(box.Exe()) + " /setup /s", box.Root(), 60000));
        wt::CloseOtherWindows(0);
        wt::EndFolderWindowProcesses();
        EXPECT_EQ("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", ""));
    }

    wt::Sandbox box{"Molvane"};
    std::string markers = wt::Join(box.Root(), "markers");
    std::unique_ptr<wt::ScopedEnv> env, hide;
};

TEST_P(PlantedDlls, SilentSetup)
{
    SilentSetup();
    ExpectOnlyTheLanguageModule();
}

TEST_P(PlantedDlls, SetupWithItsDialogs)
{
    wt::SetupRun run;
    ASSERT_TRUE(run.Start(box.Folder()));
    HWND dialog = run.SetupDialog();
    ASSERT_TRUE(dialog != nullptr);
    wt::PressLater(dialog, IDOK);
    HWND done = run.CompletionDialog();
    ASSERT_TRUE(done != nullptr);
    wt::PressLater(done, IDOK);
    EXPECT_EQ(0u, run.child.Wait(30000));
    EXPECT_EQ("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", ""));
    ExpectOnlyTheLanguageModule();
}

TEST_P(PlantedDlls, Uninstall)
{
    SilentSetup();
    Loaded();
    wt::Child child;
    box.Run(child, IDYES);
    EXPECT_EQ(0u, child.Wait(60000));
    EXPECT_NE("", box.AwaitRecordedCommand());
    EXPECT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, "Software\\Molvane"));
    ExpectOnlyTheLanguageModule();
}

TEST_P(PlantedDlls, TheRemovalScriptsSwitches)
{
    EXPECT_EQ(0u, wt::Run(Quoted(box.Exe()) + " /wait", box.Root(), 20000));
    ExpectOnlyTheLanguageModule();
    EXPECT_EQ(0u, box.RunWarning());
    ExpectOnlyTheLanguageModule();
}

INSTANTIATE_TEST_SUITE_P(Searches, PlantedDlls, ::testing::Values(Search::Restricted, Search::FullPaths), SearchName);

}  // namespace
