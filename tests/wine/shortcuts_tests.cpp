// wine-versions: win10 win98
// Desktop, start-menu and program-group shortcuts, read back through the
// shell's link object and the folders as they are left. The steps run in
// this process, and their record of the links and folders they make lies
// below the settings' key; each test starts without one.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "integration/shortcuts.h"
#include "lang/ext_resource.h"
#include "support/guarded_deletion.h"
#include "support/product_names.h"
#include "wine/wt/shell_link.h"
#include "wine/wt/wine_test.h"

namespace {

// The fixtures take the desktop, start-menu and programs folders from the shell, clear what lies
// there, and let ApplyShortcuts act on a set of three flags. What it leaves is then compared with
// exact folder listings and with the fields read out of the link files. SetUp must run first,
// because it starts COM, loads the resources that give the titles and fills in the paths the tests
// share. Two derived fixtures vary one input each: where the programs folder lies, and which
// language module names the links. Further tests call the tree deletion, the folder lookup and the
// link writer directly.
std::string ShellFolder(int csidl)
{
    char path[MAX_PATH] = "";
    return SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE) ? std::string(path) : std::string();
}

// Link targets are expected beside the running executable, which here is the test binary itself.
std::string OwnFolder() { return wt::TestBinaryFolder(); }

IntegrationOptions Options(bool desktop, bool startMenu, bool group)
{
    // Value initialisation clears whatever else the structure holds, so a test depends on the
    // three flags alone.
    IntegrationOptions o{};
    o.flag[FlagDesktop] = desktop;
    o.flag[FlagStartMenu] = startMenu;
    o.flag[FlagProgramGroup] = group;
    return o;
}

class Shortcuts : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        own = LoadLibraryExA(wt::Join(wt::ReleaseDir(), "Uninstall.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(own != nullptr);
        TheExtResource().Load(own, "C:\\no such folder\\");
        desktopLink = wt::Join(ShellFolder(CSIDL_DESKTOPDIRECTORY), "Molvane.lnk");
        startLink = wt::Join(ShellFolder(CSIDL_STARTMENU), "Molvane.lnk");
        userGroup = wt::Join(ShellFolder(CSIDL_PROGRAMS), ProgramGroupFolder);
        std::string common = ShellFolder(CSIDL_COMMON_PROGRAMS);
        commonGroup = common.empty() ? std::string() : wt::Join(common, ProgramGroupFolder);
        ASSERT_NE(desktopLink, startLink);
        Clean();
    }
    void TearDown() override
    {
        Clean();
        TheExtResource().Release();
        FreeLibrary(own);
        CoUninitialize();
    }
    void Clean()
    {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            wt::DeleteTree(root, "Software\\Molvane");
        DeleteFileA(desktopLink.c_str());
        DeleteFileA(startLink.c_str());
        wt::RemoveTree(userGroup);
        if (!commonGroup.empty())
            wt::RemoveTree(commonGroup);
    }
    std::vector<std::string> Groups()
    {
        std::vector<std::string> g{userGroup};
        if (wt::NtFamily())
            g.push_back(commonGroup);
        return g;
    }
    // Each link names its target beside the running executable, holds the
    // description "Molvane" and nothing else.
    void ExpectLink(const std::string& link, const char* targetName)
    {
        wt::ShellLinkInfo info = wt::ReadShellLink(link);
        ASSERT_TRUE(info.loaded) << link;
        EXPECT_EQ(wt::Join(OwnFolder(), targetName), info.path) << link;
        EXPECT_EQ("Molvane", info.description) << link;
        EXPECT_EQ("", info.arguments) << link;
        EXPECT_EQ("", info.workingDirectory) << link;
    }
    void ExpectFullGroup(const std::string& group)
    {
        const struct {
            std::string name;
            const char* target;
        } items[] = {
            {"Molvane.lnk", "Molvane.exe"},
            {wt::Gbk(u8"Molvane 帮助.lnk"), "Molvane.hlp"},
            {wt::Gbk(u8"控制台 XQV 手册.lnk"), "Xqv.txt"},
        };
        std::vector<std::string> names;
        for (auto& item : items) {
            ExpectLink(wt::Join(group, item.name), item.target);
            names.push_back(item.name);
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, wt::FolderEntries(group)) << group;
    }
    HMODULE own = nullptr;
    std::string desktopLink, startLink, userGroup, commonGroup;
};

TEST_F(Shortcuts, EveryFlagSetMakesEveryPlaceAndASecondRunReusesThem)
{
    for (int run = 0; run < 2; ++run) {
        char groupPath[1024] = "untouched";
        ApplyShortcuts(Options(true, true, true), groupPath);
        // The path handed back is the user's group, even where an all-users group is made as well.
        EXPECT_EQ(userGroup, groupPath) << run;
        ExpectLink(desktopLink, "Molvane.exe");
        ExpectLink(startLink, "Molvane.exe");
        for (const std::string& group : Groups())
            ExpectFullGroup(group);
        // Outside the NT family the shell may still name an all-users folder, but no group may
        // appear in it.
        if (!wt::NtFamily() && !commonGroup.empty())
            EXPECT_FALSE(wt::FileExists(commonGroup));
    }
}

TEST_F(Shortcuts, EachPlaceFollowsItsOwnFlag)
{
    const struct {
        bool desktop, startMenu, group;
    } cases[] = {
        {true, false, false}, {false, true, false}, {false, false, true}, {true, true, false}, {false, true, true},
    };
    for (auto& c : cases) {
        // Start from every place present, so that clear flags have something to remove.
        ApplyShortcuts(Options(true, true, true), nullptr);
        char groupPath[1024] = "untouched";
        ApplyShortcuts(Options(c.desktop, c.startMenu, c.group), groupPath);
        // Gives labels such as "100" for the desktop flag alone.
        std::string label = std::to_string(c.desktop) + std::to_string(c.startMenu) + std::to_string(c.group);
        EXPECT_EQ(c.desktop, wt::FileExists(desktopLink)) << label;
        EXPECT_EQ(c.startMenu, wt::FileExists(startLink)) << label;
        for (const std::string& group : Groups())
            EXPECT_EQ(c.group, wt::FileExists(group)) << label << " " << group;
        // With the group flag clear the buffer must not be written, not even emptied.
        EXPECT_EQ(c.group ? userGroup : std::string("untouched"), groupPath) << label;
    }
}

// The links the steps made go, and the groups they made once empty: what a
// user put into a group (a file, a folder with a file, a copy of the
// product's link under a name of the user's) stays, and the group with it.
TEST_F(Shortcuts, EveryFlagClearRemovesTheLinksItMadeAndKeepsWhatAUserPutInTheGroups)
{
    const struct {
        const char* what;
        bool usersFiles, withBuffer;
    } cases[] = {
        {"nothing of a user's, with a buffer for the group", false, true},
        {"nothing of a user's, without one", false, false},
        {"a user's files in the groups", true, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Clean();
        ApplyShortcuts(Options(true, true, true), nullptr);
        if (c.usersFiles)
            for (const std::string& group : Groups()) {
                ASSERT_TRUE(wt::WriteWholeFile(wt::Join(group, "notes.txt"), "kept by the user"));
                wt::MakeDirs(wt::Join(group, "More"));
                ASSERT_TRUE(wt::WriteWholeFile(wt::Join(group, "More\\inner.lnk"), "x"));
                const std::string own = wt::Join(group, "Molvane.lnk"), mine = wt::Join(group, "Mine.lnk");
                ASSERT_TRUE(CopyFileA(own.c_str(), mine.c_str(), TRUE));
            }
        char groupPath[1024] = "untouched";
        ApplyShortcuts(Options(false, false, false), c.withBuffer ? groupPath : nullptr);
        EXPECT_FALSE(wt::FileExists(desktopLink));
        EXPECT_FALSE(wt::FileExists(startLink));
        for (const std::string& group : Groups()) {
            if (!c.usersFiles) {
                EXPECT_FALSE(wt::FileExists(group)) << group;
                continue;
            }
            EXPECT_EQ((std::vector<std::string>{"Mine.lnk", "More", "notes.txt"}), wt::FolderEntries(group)) << group;
            ExpectLink(wt::Join(group, "Mine.lnk"), "Molvane.exe");
            EXPECT_EQ("kept by the user", wt::ReadWholeFile(wt::Join(group, "notes.txt"))) << group;
            EXPECT_EQ("x", wt::ReadWholeFile(wt::Join(group, "More\\inner.lnk"))) << group;
        }
        EXPECT_STREQ("untouched", groupPath);
        // The programs folders themselves stay.
        EXPECT_TRUE(wt::FileExists(ShellFolder(CSIDL_PROGRAMS)));
    }
}

// A clear group flag deletes no group the steps did not make: where there
// is none, nothing is made; a folder of the group's name that a user made
// stays with the link the user put there, though it leads into the
// installation under the name of the product's own.
TEST_F(Shortcuts, ClearGroupFlagDeletesNoGroupItDidNotMake)
{
    for (bool usersFolder : {false, true}) {
        SCOPED_TRACE(usersFolder ? "a user's folder" : "no folder");
        Clean();
        std::vector<std::string> entries;
        if (usersFolder) {
            entries.push_back(MainLinkFile);
            for (const std::string& group : Groups()) {
                wt::MakeDirs(group);
                ASSERT_TRUE(CreateShellLink(wt::Join(OwnFolder(), "Molvane.exe").c_str(),
                                            wt::Join(group, MainLinkFile).c_str(), "Molvane"));
            }
        }
        ApplyShortcuts(Options(false, false, false), nullptr);
        for (const std::string& group : Groups()) {
            EXPECT_EQ(usersFolder, wt::FileExists(group)) << group;
            EXPECT_EQ(entries, wt::FolderEntries(group)) << group;
        }
    }
}

TEST_F(Shortcuts, GroupTreeGoesWholeAndAMissingOneIsNothingLeft)
{
    DeletionBase base;
    ASSERT_TRUE(OpenDeletionBase(base, "C:\\"));
    // The count is not reset between calls, so the test compares it before and after. Both
    // deletions fall in between: neither the missing folder nor the full one may add to it.
    unsigned long leftBefore = LeftOvers().count;
    GuardedDeleteTree(base, "no such group folder", "C:\\no such group folder");
    wt::MakeDirs("C:\\some group\\inner\\deeper");
    ASSERT_TRUE(wt::WriteWholeFile("C:\\some group\\inner\\a.txt", "a"));
    ASSERT_TRUE(wt::WriteWholeFile("C:\\some group\\b.lnk", "b"));
    // Windows refuses to delete a read-only file, so the tree goes only if the deletion deals with
    // the attribute.
    ASSERT_TRUE(SetFileAttributesA("C:\\some group\\b.lnk", FILE_ATTRIBUTE_READONLY));
    GuardedDeleteTree(base, "some group", "C:\\some group");
    // Not moved to the recycle bin but gone.
    EXPECT_FALSE(wt::FileExists("C:\\some group"));
    EXPECT_EQ(leftBefore, LeftOvers().count);
}

TEST_F(Shortcuts, SpecialFolderPathGivesTheShellsFolders)
{
    for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_STARTMENU, CSIDL_PROGRAMS}) {
        char path[1024] = "";
        ASSERT_TRUE(SpecialFolderPath(csidl, path)) << csidl;
        EXPECT_EQ(ShellFolder(csidl), path) << csidl;
    }
}

// The link path is converted into 260 UTF-16 units, terminator included.
// Units count, not bytes: a path of Chinese characters is longer in bytes.
TEST_F(Shortcuts, LinkPathThatDoesNotFitIsNotSavedAtAll)
{
    const std::string folder = "C:\\lk";
    // Components of Chinese characters stay short enough for the host's
    // file system; two of them make the path longer than 260 bytes.
    std::string chinese;
    for (int i = 0; i < 80; ++i)
        chinese += wt::Gbk(u8"档");
    // Counted in units: 5 for the folder, then twice a backslash and 80 characters, makes 167. A
    // backslash and the 6 units of the name bring it to 174.
    const std::string deep = folder + "\\" + chinese + "\\" + chinese;
    const struct {
        std::string parent, name;
        bool saved;
    } cases[] = {
        {folder, std::string(249, 'a') + ".lnk", true},   // 259 units
        {folder, std::string(250, 'a') + ".lnk", false},  // 260 units
        {folder, std::string(251, 'b') + ".lnk", false},
        {deep, wt::Gbk(u8"档案.lnk"), true},              // 174 units in 336 bytes
    };
    for (auto& c : cases) {
        // Emptied for each case, so that the listing shows only what this call wrote.
        wt::RemoveTree(folder);
        wt::MakeDirs(c.parent);
        std::string link = wt::Join(c.parent, c.name);
        // The result must agree with the disk: false when nothing was saved. The number printed on
        // failure is bytes, not units.
        EXPECT_EQ(c.saved, CreateShellLink("C:\\target\\Molvane.exe", link.c_str(), "Molvane")) << link.size();
        std::vector<std::string> expected;
        if (c.saved)
            expected.push_back(c.name);
        // A cut-off name would have landed in the same folder.
        EXPECT_EQ(expected, wt::FolderEntries(c.parent)) << link.size();
    }
    wt::RemoveTree(folder);
}

// The user's programs folder moved so deep that the group's longer link
// names do not fit: those links are not written, every other place is.
class DeepProgramsFolder : public Shortcuts {
protected:
    const char* Key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    void SetUp() override
    {
        // The main link in the group takes 258 units of the 259 a path may
        // have before its terminator; the two titled links take 261.
        deep = "C:\\" + std::string(258 - 3 - 2 - strlen(ProgramGroupFolder) - strlen(MainLinkFile), 'p');
        had = wt::ReadValue(HKEY_CURRENT_USER, Key, "Programs", &old);
        wt::MakeDirs(deep);
        ASSERT_TRUE(wt::SetString(HKEY_CURRENT_USER, Key, "Programs", deep));
        Shortcuts::SetUp();
        ASSERT_EQ(wt::Join(deep, ProgramGroupFolder), userGroup);
    }
    void TearDown() override
    {
        Shortcuts::TearDown();
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, Key, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            if (had)
                RegSetValueExA(key, "Programs", 0, old.type, (const BYTE*)old.data.data(), (DWORD)old.data.size());
            else
                RegDeleteValueA(key, "Programs");
            RegCloseKey(key);
        }
        wt::RemoveTree(deep);
    }
    std::string deep;
    bool had = false;
    wt::RegValue old{};
};

TEST_F(DeepProgramsFolder, LinksThatDoNotFitAreSkippedAndTheOthersMade)
{
    char groupPath[1024] = "";
    ApplyShortcuts(Options(true, true, true), groupPath);
    // The group path is reported although two of the three links in it could not be written.
    EXPECT_EQ(userGroup, groupPath);
    ExpectLink(desktopLink, "Molvane.exe");
    ExpectLink(startLink, "Molvane.exe");
    ExpectLink(wt::Join(userGroup, "Molvane.lnk"), "Molvane.exe");
    EXPECT_EQ(std::vector<std::string>{"Molvane.lnk"}, wt::FolderEntries(userGroup));
    // The all-users folder was not moved, so its group holds the full set.
    if (wt::NtFamily())
        ExpectFullGroup(commonGroup);
}

// Titles from a language module become file names; ones that would lead out
// of the group folder are skipped.
class ModuleTitles : public Shortcuts {
protected:
    void LoadModule(const char* fixture)
    {
        std::string folder = wt::Join(wt::FromUnix(wt::Env("MOLVANE_FIXTURE_DIR")), fixture) + "\\";
        // Replaces the load made in SetUp. The base TearDown releases this one too.
        TheExtResource().Load(own, folder.c_str());
        ASSERT_TRUE(TheExtResource().IsLoaded()) << fixture;
    }
};

TEST_F(ModuleTitles, TranslatedTitlesNameTheGroupLinks)
{
    LoadModule("lack5108");
    ApplyShortcuts(Options(false, false, true), nullptr);
    for (const std::string& group : Groups()) {
        // The module's titles change only the names: 5102 still leads to the help file and 5103 to
        // the text file. "Molvane.lnk" takes no title from the module.
        ExpectLink(wt::Join(group, "Module 5102.lnk"), "Molvane.hlp");
        ExpectLink(wt::Join(group, "Module 5103.lnk"), "Xqv.txt");
        EXPECT_EQ((std::vector<std::string>{"Module 5102.lnk", "Module 5103.lnk", "Molvane.lnk"}),
                  wt::FolderEntries(group));
    }
}

TEST_F(ModuleTitles, TitlesLeadingOutOfTheGroupAreSkipped)
{
    LoadModule("unsafe_titles");
    ApplyShortcuts(Options(false, false, true), nullptr);
    for (const std::string& group : Groups()) {
        // A bad title costs only its own link; the group and its untitled link are still made.
        EXPECT_EQ(std::vector<std::string>{"Molvane.lnk"}, wt::FolderEntries(group)) << group;
        // Where "..\..\Escaped" would have led.
        EXPECT_FALSE(wt::FileExists(wt::Join(group, "..\\..\\Escaped.lnk")));
    }
    // The drive root is checked separately, as the path tested above climbs only two folders from
    // the group.
    EXPECT_FALSE(wt::FileExists("C:\\Escaped.lnk"));
}

}  // namespace
