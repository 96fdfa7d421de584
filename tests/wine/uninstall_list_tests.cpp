// Uninstall mode through the real executable: the confirmation, the list
// error, and the list passes over "Uninstall.lst". COMSPEC names a recording
// stand-in here, so the removal script is written but never run.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/product_names.h"
#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

// An integration as setup leaves it, written by hand so that these tests
// depend on nothing but the uninstaller itself.
void SeedIntegration(const wt::Sandbox& box)
{
    wt::SetString(HKEY_CLASSES_ROOT, ".xqv", "", "Molvane");
    wt::SetString(HKEY_CLASSES_ROOT, "Molvane\\shell\\open\\command", "", "\"" + box.Path("Molvane.exe") + "\" \"%1\"");
    wt::SetString(HKEY_CLASSES_ROOT, ".rev", "", "Molvane.REV");
    wt::SetDword(HKEY_CURRENT_USER, "Software\\Molvane\\Setup\\.xqv", "Set", 1);
    wt::SetString(HKEY_CURRENT_USER, "Software\\Molvane\\Setup\\.xqv", "Type", "");
    wt::SetString(HKEY_LOCAL_MACHINE, std::string(wt::UninstallKey()) + "\\Molvane archiver", "UninstallString",
                  "\"" + box.Exe() + "\"");
    wt::SetString(HKEY_LOCAL_MACHINE, std::string(wt::AppPathsKey()) + "\\Molvane.exe", "", box.Path("Molvane.exe"));
    std::string desktop = wt::ShellFolder(CSIDL_DESKTOPDIRECTORY);
    ASSERT_FALSE(desktop.empty());
    wt::WriteWholeFile(wt::Join(desktop, "Molvane.lnk"), "link");
    std::string group = wt::Join(wt::ShellFolder(CSIDL_PROGRAMS), ProgramGroupFolder);
    wt::MakeDirs(group);
    wt::WriteWholeFile(wt::Join(group, "Molvane.lnk"), "link");
}

// An installation with its integration in place, and the state to compare with.
class SeededInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        box.RecordInterpreter();
        wt::MakeInstallFolder(box.Folder());
        wt::WriteWholeFile(box.Path("molvane.gid"), "index");
        SeedIntegration(box);
    }
    void TakeState()
    {
        registry = wt::ReadRegistryState();
        links = wt::ShellFolders();
        files = wt::FolderTree(box.Root());
    }
    void ExpectUnchanged()
    {
        EXPECT_EQ("", wt::DiffRegistryStates(registry, wt::ReadRegistryState()));
        EXPECT_EQ("", wt::DiffMaps(links, wt::ShellFolders()));
        EXPECT_EQ("", wt::DiffMaps(files, wt::FolderTree(box.Root())));
        EXPECT_EQ("", box.RecordedCommand());
    }
    wt::Sandbox box{"install"};
    wt::RegistryState registry;
    std::map<std::string, std::string> links, files;
};

TEST_F(SeededInstall, AnsweringNoChangesNothing)
{
    box.WriteList("Molvane.exe\r\nxqvext.dll\r\n");
    TakeState();
    wt::Child child;
    box.Run(child, IDNO);
    EXPECT_EQ(0u, child.Wait(10000));
    ExpectUnchanged();
}

TEST_F(SeededInstall, MissingListIsNamedAndIntegrationStays)
{
    TakeState();
    wt::Child child;
    box.Run(child, IDYES);
    HWND error = wt::WaitForWindow(child.pi.dwProcessId, "#32770");
    ASSERT_TRUE(error != nullptr);
    // The list is named by its full path, which says which folder was meant.
    EXPECT_EQ(wt::Gbk(u8"无法打开列表文件 ") + box.Path("Uninstall.lst"), wt::MessageBoxText(error));
    EXPECT_EQ(wt::UninstallCaption(), wt::Text(error));
    EXPECT_TRUE(GetDlgItem(error, IDOK) != nullptr);
    EXPECT_TRUE(GetDlgItem(error, IDNO) == nullptr);
    wt::Screenshot(error, "uninstall_missing_list");
    PostMessageA(error, WM_COMMAND, IDOK, 0);
    EXPECT_EQ((DWORD)ExitNoList, child.Wait(10000));
    ExpectUnchanged();
}

// A file held open without delete sharing, as a running program holds it.
struct Locked {
    HANDLE h;
    explicit Locked(const std::string& path)
        : h(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }
    ~Locked()
    {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};

TEST(UninstallList, PassesUntilOneDeletesNothing)
{
    wt::Sandbox box("install");
    box.RecordInterpreter();
    wt::MakeInstallFolder(box.Folder());
    // The language module is in use until the uninstaller lets it go.
    ASSERT_TRUE(wt::CopyOne(wt::Join(wt::FromUnix(wt::Env("MOLVANE_FIXTURE_DIR")), "lack5108\\xqvlng.dll"),
                            box.Path("xqvlng.dll")));
    const char* files[] = {"a\\b\\c\\deep.txt", "a\\b\\mid.txt", "readonly.txt", "hidden\\h.txt", "blanks.txt",
                           "crlf.txt",         "locked.txt",   "outer\\keep\\listed.txt", "outer\\keep\\user.txt",
                           "molvane.gid",      "molvane.fts",  "unlisted.txt"};
    for (const char* f : files) {
        std::string path = box.Path(f);
        wt::MakeDirs(path.substr(0, path.rfind('\\')));
        wt::WriteWholeFile(path, f);
    }
    SetFileAttributesA(box.Path("readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA(box.Path("molvane.gid").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA(box.Path("hidden").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA(box.Path("a").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    // Folders come before their contents, three levels deep.
    box.WriteList("a\r\na\\b\r\na\\b\\c\r\na\\b\\c\\deep.txt\r\na\\b\\mid.txt\r\nreadonly.txt\r\n"
                  "hidden\\h.txt\r\nhidden\r\nblanks.txt  \t \r\ncrlf.txt\r\r\n\r\n  \t \r\n\n"
                  "missing.txt\r\nlocked.txt\r\nouter\r\nouter\\keep\r\nouter\\keep\\listed.txt\r\n"
                  "Molvane.exe\r\nxqvext.dll\r\nxqvlng.dll");
    Locked locked(box.Path("locked.txt"));
    ASSERT_NE(INVALID_HANDLE_VALUE, locked.h);

    wt::Child child;
    ASSERT_TRUE(wt::Start(child, "\"" + box.Exe() + "\"", box.Root()));
    wt::AnswerConfirmation(child, IDYES, "Module 5107", "Module 5104");
    // The locked file is named; the language module is gone by then.
    HWND message = wt::WaitForWindow(child.pi.dwProcessId, "#32770");
    ASSERT_TRUE(message != nullptr);
    EXPECT_EQ(wt::UninstallCaption(), wt::Text(message));
    EXPECT_EQ(wt::Gbk(u8"卸载已经完成") + "\n" + wt::Gbk(u8"你应该手动删除 ") + box.Path("locked.txt"),
              wt::MessageBoxText(message));
    PostMessageA(message, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(0u, child.Wait(20000));

    // Pass 1 takes the ten files and the hidden folder listed after its file;
    // then one folder level a pass; the last pass deletes nothing.
    EXPECT_EQ("11 1 1 1 0 ", wt::ListPasses(box.ProbeLog()));
    std::map<std::string, std::string> want = {
        {"Uninstall.exe", ""},        {"locked.txt", "0:locked.txt"}, {"outer", "<dir 0>"},
        {"outer\\keep", "<dir 0>"},   {"outer\\keep\\user.txt", "0:outer\\keep\\user.txt"},
        {"unlisted.txt", "0:unlisted.txt"},
    };
    auto left = wt::FolderTree(box.Folder());
    left["Uninstall.exe"] = "";
    EXPECT_EQ(want, left);
    // Handed over to the removal script.
    EXPECT_TRUE(wt::FileExists(box.Script()));
    EXPECT_NE("", box.AwaitRecordedCommand());
}

// Nested folders listed outermost first, among many names that do not
// exist: one folder goes a pass, and each pass tries only what is still
// there, not the names already found missing or deleted.
TEST(UninstallList, EntriesFoundMissingOrDeletedAreNotTriedAgain)
{
    wt::Sandbox box("install");
    box.RecordInterpreter();
    wt::MakeInstallFolder(box.Folder());
    std::string list, nested;
    for (int level = 1; level <= 6; ++level) {
        nested += (level > 1 ? "\\n" : "n") + std::to_string(level);
        list += nested + "\r\n";
    }
    for (int i = 0; i < 20; ++i)
        list += "missing" + std::to_string(i) + ".txt\r\n";
    list += "twice.txt\r\n" + nested + "\\f.txt\r\nkeep\r\ntwice.txt\r\nafter.txt";
    for (const std::string& name : {nested + "\\f.txt", std::string("keep\\user.txt"), std::string("twice.txt"),
                                    std::string("after.txt")}) {
        std::string path = box.Path(name);
        wt::MakeDirs(path.substr(0, path.rfind('\\')));
        wt::WriteWholeFile(path, name);
    }
    box.WriteList(list);

    wt::Child child;
    box.Run(child, IDYES);
    EXPECT_EQ(0u, child.Wait(20000));

    // Pass 1 takes the three files; then one folder level a pass, while
    // "keep", which holds a file of the user's, waits to the end.
    EXPECT_EQ("3 1 1 1 1 1 1 0 ", wt::ListPasses(box.ProbeLog()));
    EXPECT_EQ("31 7 6 5 4 3 2 1 ", wt::ProbeNumbers(box.ProbeLog(), "ListTried"));
    std::set<std::string> left;
    for (auto& [name, content] : wt::FolderTree(box.Folder()))
        left.insert(name);
    EXPECT_EQ((std::set<std::string>{"Molvane.exe", "Uninstall.exe", "keep", "keep\\user.txt", "xqvext.dll"}), left);
}

// Only read-only stands in the way of a deletion and is cleared; a listed
// folder that stays, as it holds a file of the user's, keeps its hidden and
// system attributes.
TEST(UninstallList, WhatStaysKeepsItsAttributes)
{
    wt::Sandbox box("install");
    box.RecordInterpreter();
    wt::MakeInstallFolder(box.Folder());
    for (const char* f : {"kept\\user.txt", "hidden.txt", "readonly.txt"}) {
        std::string path = box.Path(f);
        wt::MakeDirs(path.substr(0, path.rfind('\\')));
        wt::WriteWholeFile(path, f);
    }
    const DWORD hiddenSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    ASSERT_TRUE(SetFileAttributesA(box.Path("kept").c_str(), hiddenSystem));
    ASSERT_TRUE(SetFileAttributesA(box.Path("hidden.txt").c_str(), hiddenSystem));
    ASSERT_TRUE(SetFileAttributesA(box.Path("readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    box.WriteList("kept\r\nhidden.txt\r\nreadonly.txt\r\n");

    wt::Child child;
    box.Run(child, IDYES);
    EXPECT_EQ(0u, child.Wait(20000));

    EXPECT_EQ("2 0 ", wt::ListPasses(box.ProbeLog()));
    auto left = wt::FolderTree(box.Folder());
    EXPECT_EQ("<dir " + std::to_string(hiddenSystem) + ">", left["kept"]);
    EXPECT_EQ("0:kept\\user.txt", left["kept\\user.txt"]);
    EXPECT_EQ(0u, left.count("hidden.txt"));
    EXPECT_EQ(0u, left.count("readonly.txt"));
}

TEST(UninstallList, EmptyListStillHandsOverToTheScript)
{
    wt::Sandbox box("install");
    box.RecordInterpreter();
    wt::MakeInstallFolder(box.Folder());
    box.WriteList("");
    wt::Child child;
    box.Run(child, IDYES);
    EXPECT_EQ(0u, child.Wait(20000));
    EXPECT_EQ("0 ", wt::ListPasses(box.ProbeLog()));
    EXPECT_FALSE(wt::FileExists(box.Path("Uninstall.lst")));
    EXPECT_TRUE(wt::FileExists(box.Path("Molvane.exe")));
    EXPECT_TRUE(wt::FileExists(box.Script()));
}

TEST(UninstallList, HostileEntriesDeleteNothingOutside)
{
    wt::Sandbox box("deep\\er\\install");
    box.RecordInterpreter();
    wt::MakeInstallFolder(box.Folder());
    std::string victims[] = {wt::Join(box.Root(), "victim.txt"), wt::Join(box.Root(), "deep\\victim.txt"),
                             "C:\\victim.txt", wt::Join(box.Root(), "victim dir")};
    for (const std::string& v : victims)
        wt::WriteWholeFile(v, "precious");
    CreateDirectoryA(victims[3].c_str(), nullptr);
    wt::MakeDirs(wt::Join(box.Root(), "empty dir"));
    wt::WriteWholeFile(box.Path("inside.txt"), "mine");
    // A joined path longer than the buffer, whose first 1023 bytes would
    // name a file that exists.
    std::string longName = box.Folder() + "\\";
    std::string filler(1023 - longName.size(), 'f');
    wt::WriteWholeFile(box.Path(filler.substr(0, 200)), "truncated twin");
    std::string tooLong = filler + "tail.txt";
    std::string list = victims[0] + "\r\n" + victims[2] + "\r\n..\\..\\victim.txt\r\n..\\..\\..\\victim.txt\r\n"
                       "C:victim.txt\r\n\\victim.txt\r\n/victim.txt\r\n..\\..\\..\\victim dir\r\n"
                       "..\\..\\..\\empty dir\r\n... \\..\\victim.txt\r\n.. \\.. \\victim.txt\r\n"
                       "inside.txt:stream\r\n" + tooLong + "\r\n" + std::string(5000, 'g') + "..\\..\\x\r\n"
                       "inside.txt\r\n";
    box.WriteList(list);

    wt::Child child;
    box.Run(child, IDYES);
    EXPECT_EQ(0u, child.Wait(20000));
    for (const std::string& v : victims)
        EXPECT_TRUE(wt::FileExists(v)) << v;
    EXPECT_TRUE(wt::FileExists(wt::Join(box.Root(), "empty dir")));
    EXPECT_EQ("precious", wt::ReadWholeFile(victims[0]));
    EXPECT_TRUE(wt::FileExists(box.Path(filler.substr(0, 200))));
    EXPECT_FALSE(wt::FileExists(box.Path("inside.txt")));
    EXPECT_EQ("1 0 ", wt::ListPasses(box.ProbeLog()));
    DeleteFileA("C:\\victim.txt");
}

}  // namespace
