// wine-versions: win98 winxp win10
// What an installation gives back by the record of its own writes, through
// the real program: the probe build in installation folders with their
// lists, set up silently with the stored defaults (every archive type, the
// shell extension, the program group) and uninstalled with its question
// answered Yes. Two installations in two folders, uninstalled in either
// order; an uninstall by an account without these settings; keys the
// product made that another program added to; ".zip" with another
// program's "New" template; an installation an earlier layout set up. The
// registry is read back exactly, through the wide calls on the NT family.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "integration/shell_extension.h"
#include "support/product_names.h"
#include "wine/wt/archive_tables.h"
#include "wine/wt/dialog_driver.h"
#include "wine/wt/integration_steps.h"
#include "wine/wt/ownership_record.h"
#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

const HKEY Classes = HKEY_CLASSES_ROOT;
const HKEY Machine = HKEY_LOCAL_MACHINE;
const HKEY User = HKEY_CURRENT_USER;
const char MachineSoftware[] = "Software\\Microsoft";
const char ApprovedKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

const char OldFolder[] = "C:\\Molvane Old";
const char NewFolder[] = "C:\\Molvane New";
const char OneFolder[] = "C:\\Molvane";

struct Value {
    std::string key, name;
    wt::RegValue value;
};

void Put(HKEY root, const Value& v)
{
    ASSERT_TRUE(wt::ExactPut(root, v.key, v.name, v.value.type, v.value.data)) << v.key << " [" << v.name << "]";
}

void PutAll(HKEY root, const std::vector<Value>& values)
{
    for (const Value& v : values)
        Put(root, v);
}

wt::RegValue Dword(DWORD n) { return {REG_DWORD, std::string((const char*)&n, 4)}; }

// Other programs' keys before any setup: the shell's compressed folders on
// ".zip" with a "New" item of its own, another archiver on ".cab", ".rev"
// and a native volume.
std::vector<Value> PreviousOwners()
{
    return {
        {".zip", "", wt::StoredSz("CompressedFolder")},
        {".zip", "Content Type", wt::StoredSz("application/x-zip-compressed")},
        {".zip\\ShellNew", "NullFile", wt::StoredSz("")},
        {".cab", "", wt::StoredSz("Pakko.cab")},
        {".cab", "Content Type", wt::StoredSz("application/vnd.ms-cab-compressed")},
        {".rev", "", wt::StoredSz("Pakko.rev")},
        {".rev\\OpenWithProgids", "Pakko.rev", {REG_NONE, ""}},
        {".x05", "", wt::StoredSz("Pakko.volume")},
        {".x05", "Content Type", wt::StoredSz("application/x-pakko-volume")},
    };
}

std::vector<std::string> GroupFolders()
{
    std::vector<std::string> groups;
    for (int csidl : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) {
        std::string parent = wt::ShellFolder(csidl);
        if (!parent.empty())
            groups.push_back(wt::Join(parent, ProgramGroupFolder));
    }
    return groups;
}

// Whatever an earlier test left of the product, and the previous owners
// planted afresh.
void FreshPrefix()
{
    wt::ClearOwnedKeys();
    wt::ExactDeleteTree(Classes, std::string("CLSID\\") + ShellExtensionClassId);
    for (const char* key : {"*\\shellex\\ContextMenuHandlers\\Molvane", "Folder\\shellex\\ContextMenuHandlers\\Molvane",
                            "Folder\\shellex\\DragDropHandlers\\Molvane", "Drive\\shellex\\DragDropHandlers\\Molvane",
                            "Directory\\shellex\\ContextMenuHandlers\\Molvane",
                            "Directory\\shellex\\DragDropHandlers\\Molvane"})
        wt::ExactDeleteTree(Classes, key);
    wt::ExactDeleteTree(Classes, std::string("exefile\\shellex\\PropertySheetHandlers\\") + ShellExtensionClassId);
    wt::DeleteTree(Machine, UninstallEntryKey);
    wt::DeleteTree(Machine, AppPathKey);
    HKEY approved;
    if (RegOpenKeyExA(Machine, ApprovedKey, 0, KEY_SET_VALUE, &approved) == ERROR_SUCCESS) {
        RegDeleteValueA(approved, ShellExtensionClassId);
        RegCloseKey(approved);
    }
    wt::DeleteTree(Machine, SettingsKeyName);
    for (const std::string& group : GroupFolders())
        wt::RemoveTree(group);
    for (const char* folder : {OldFolder, NewFolder, OneFolder})
        wt::RemoveTree(folder);
    PutAll(Classes, PreviousOwners());
}

// An installation folder as the installer leaves it: the probe build, the
// stand-ins, the files the program group leads to, and the list.
void MakeInstallation(const std::string& folder)
{
    wt::MakeInstallFolder(folder, wt::Build::Probe);
    wt::WriteWholeFile(wt::Join(folder, "Molvane.hlp"), "help");
    wt::WriteWholeFile(wt::Join(folder, "Xqv.txt"), "manual");
    wt::WriteWholeFile(wt::Join(folder, "Uninstall.lst"),
                       "Molvane.exe\r\nxqvext.dll\r\nxqvnew.dat\r\nzipnew.dat\r\nMolvane.hlp\r\nXqv.txt\r\n");
}

std::string Exe(const std::string& folder) { return "\"" + wt::Join(folder, "Uninstall.exe") + "\""; }

// A silent setup with the stored choices; the folder window it opens on
// the program group is closed.
void SilentSetup(const std::string& folder)
{
    EXPECT_EQ(0u, wt::Run(Exe(folder) + " /setup /s", folder, 60000)) << "setup in " << folder;
    wt::CloseOtherWindows(0);
    wt::EndFolderWindowProcesses();
}

// An uninstall answered Yes, which ends without naming anything left.
void Uninstall(const std::string& folder)
{
    wt::Child child;
    ASSERT_TRUE(wt::Start(child, Exe(folder), "C:\\"));
    wt::AnswerConfirmation(child, IDYES);
    if (HWND box = wt::MessageOrEnd(child)) {
        ADD_FAILURE() << "uninstall in " << folder << " says: " << wt::MessageBoxText(box);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    EXPECT_EQ(0u, child.Wait(60000)) << "uninstall in " << folder;
    wt::Sandbox::FinishRemovalScripts();
}

// What the product writes into: every class, the machine's Software\Microsoft
// (application path, uninstall entry, approved shell extensions), the
// user's settings and the shell folders.
struct State {
    wt::RegSnapshot classes, machine, settings;
    std::map<std::string, std::string> links;
};

State ReadState()
{
    return {wt::ExactSnapshot(Classes, ""), wt::ExactSnapshot(Machine, MachineSoftware),
            wt::ExactSnapshot(User, SettingsKeyName), wt::ShellFolders()};
}

void ExpectState(const State& expected, const std::string& when)
{
    State read = ReadState();
    EXPECT_EQ("", wt::Diff(expected.classes, read.classes)) << when << ": HKEY_CLASSES_ROOT";
    EXPECT_EQ("", wt::Diff(expected.machine, read.machine)) << when << ": HKEY_LOCAL_MACHINE\\" << MachineSoftware;
    EXPECT_EQ("", wt::Diff(expected.settings, read.settings)) << when << ": HKEY_CURRENT_USER\\" << SettingsKeyName;
    EXPECT_EQ("", wt::DiffMaps(expected.links, read.links)) << when << ": shell folders";
}

// The machine's records go with the last installation.
void ExpectNoRecords(const std::string& when)
{
    EXPECT_FALSE(wt::KeyExists(Machine, SettingsKeyName)) << when;
}

// From the previous owners alone, an installation in its folder, brought
// by steps to what the case holds, is uninstalled: everything is as before.
void ExpectUninstallGivesEverythingBack(const std::string& when, const std::function<void()>& steps)
{
    SCOPED_TRACE(when);
    FreshPrefix();
    State before = ReadState();
    MakeInstallation(OneFolder);
    steps();
    Uninstall(OneFolder);
    ExpectState(before, "uninstalled");
    ExpectNoRecords("uninstalled");
}

class RecordedOwnership : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wt::SameArchiveTypes());
        environment.RecordInterpreter();
        FreshPrefix();
    }
    void TearDown() override
    {
        wt::CloseOtherWindows(0);
        wt::EndFolderWindowProcesses();
    }
    // The uninstall harness's temporary folder, desktop and recording
    // interpreter (the removal script stays unrun); the installations lie
    // in folders of their own.
    wt::Sandbox environment{"unused"};
};

// Two installations set up in turn, the older in "C:\Molvane Old", then the
// newer in "C:\Molvane New", over the same keys.
class TwoInstallations : public RecordedOwnership {
protected:
    void SetUp() override
    {
        RecordedOwnership::SetUp();
        if (HasFatalFailure())
            return;
        before = ReadState();
        MakeInstallation(OldFolder);
        MakeInstallation(NewFolder);
        SilentSetup(OldFolder);
        afterOld = ReadState();
        SilentSetup(NewFolder);
        afterBoth = ReadState();
    }
    State before, afterOld, afterBoth;
};

TEST_F(TwoInstallations, TheOlderUninstalledLeavesTheNewerWholeThenTheNewerGivesEverythingBack)
{
    Uninstall(OldFolder);
    ExpectState(afterBoth, "the older uninstalled");
    EXPECT_FALSE(wt::KeyExists(Machine, wt::OwnershipRecordKey(OldFolder)));
    EXPECT_TRUE(wt::KeyExists(Machine, wt::OwnershipRecordKey(NewFolder)));
    Uninstall(NewFolder);
    ExpectState(before, "both uninstalled");
    ExpectNoRecords("both uninstalled");
}

// The newer wrote the group's links over the older's, at the same paths:
// they lead into its folder and go with it, while the group, which the
// older made, stays for the older.
std::map<std::string, std::string> WithoutGroupLinks(std::map<std::string, std::string> links)
{
    for (const std::string& group : GroupFolders())
        for (auto it = links.lower_bound(group + "\\"); it != links.end() && it->first.rfind(group + "\\", 0) == 0;)
            it = it->first.size() > 4 && it->first.compare(it->first.size() - 4, 4, ".lnk") == 0 ? links.erase(it)
                                                                                             : std::next(it);
    return links;
}

TEST_F(TwoInstallations, TheNewerUninstalledGivesBackToTheOlderThenTheOlderGivesEverythingBack)
{
    Uninstall(NewFolder);
    State older = afterOld;
    older.links = WithoutGroupLinks(afterOld.links);
    ExpectState(older, "the newer uninstalled");
    Uninstall(OldFolder);
    ExpectState(before, "both uninstalled");
    ExpectNoRecords("both uninstalled");
}

// Another account uninstalls: its settings key is not this user's, and the
// record in HKEY_LOCAL_MACHINE says all the same what to give back.
const struct {
    const char* name;
    std::vector<Value> settings;
} Accounts[] = {
    {"an account without settings", {}},
    {"an account with choices of its own",
     {{"Software\\Molvane\\Setup\\.zip", "Set", Dword(0)},
      {"Software\\Molvane\\Setup\\.cab", "Set", Dword(0)},
      {"Software\\Molvane\\Setup\\Links", "Desktop", Dword(1)},
      {"Software\\Molvane\\Setup", "ShellExt", Dword(0)}}},
};

TEST_F(RecordedOwnership, AnotherAccountsUninstallGivesEverythingBack)
{
    for (const auto& account : Accounts)
        ExpectUninstallGivesEverythingBack(account.name, [&] {
            SilentSetup(OneFolder);
            wt::ExactDeleteTree(User, SettingsKeyName);
            PutAll(User, account.settings);
        });
}

// Keys the setup made, to which another program added values and sub-keys
// of its own afterwards.
struct AddedKey {
    const char* key;
    std::vector<Value> added;
};
std::vector<AddedKey> AddedTo()
{
    return {
        {".tbz",
         {{".tbz", "Content Type", wt::StoredSz("application/x-bzip-compressed-tar")},
          {".tbz\\OpenWithProgids", "Pakko.tbz", {REG_NONE, ""}}}},
        {".x07", {{".x07", "PerceivedType", wt::StoredSz("compressed")}}},
        {"Molvane.ZIP", {{"Molvane.ZIP\\shell\\print\\command", "", wt::StoredSz("printer.exe /p \"%1\"")}}},
    };
}

// The key tree as the added values alone make it, in the form of
// ExactSnapshot: every key from the top down, named in lower case.
wt::RegSnapshot TreeOf(const std::string& top, const std::vector<Value>& values)
{
    auto lower = [](std::string text) {
        CharLowerBuffA(&text[0], (DWORD)text.size());
        return text;
    };
    wt::RegSnapshot tree;
    tree[lower(top)];
    for (const Value& v : values) {
        for (size_t at = top.size(); (at = v.key.find('\\', at)) != std::string::npos; ++at)
            tree[lower(v.key.substr(0, at))];
        tree[lower(v.key)][v.name] = v.value;
    }
    return tree;
}

TEST_F(RecordedOwnership, AKeyItMadeKeepsWhatAnotherProgramAddedToIt)
{
    const std::vector<AddedKey> rows = AddedTo();
    for (const AddedKey& row : rows)
        ASSERT_FALSE(wt::ExactKeyExists(Classes, row.key)) << row.key;
    MakeInstallation(OneFolder);
    SilentSetup(OneFolder);
    for (const AddedKey& row : rows)
        PutAll(Classes, row.added);
    Uninstall(OneFolder);
    for (const AddedKey& row : rows)
        EXPECT_EQ("", wt::Diff(TreeOf(row.key, row.added), wt::ExactSnapshot(Classes, row.key))) << row.key;
}

// The values of the snapshot but those naming the folder.
wt::RegSnapshot WithoutValuesNaming(wt::RegSnapshot keys, const std::string& folder)
{
    std::string stored = wt::StoredFromAnsi(folder);
    for (auto& [key, values] : keys)
        for (auto it = values.begin(); it != values.end();)
            it = it->second.data.find(stored) != std::string::npos ? values.erase(it) : std::next(it);
    return keys;
}

// ".zip" of a program whose "New" item is "Data" holding the 22 bytes of
// an empty zip, the very bytes of the product's own template where the
// "New" template is taken from the registry (the 95 family). Its owner may
// take it back while the product holds it, writing its default value and
// that Data again: ".zip" comes back as that owner had it last, but for
// the product's template file named there (the NT family).
const struct {
    const char* name;
    bool retaken, setUpAgain;
} Turns[] = {
    {"set up, then uninstalled", false, false},
    {"set up, taken back by its owner, then uninstalled", true, false},
    {"set up, taken back by its owner, set up again, then uninstalled", true, true},
};

TEST_F(RecordedOwnership, ZipWithTheEmptyZipAsDataComesBackAsItsOwnerHadItLast)
{
    const std::vector<Value> owner = {
        {".zip", "", wt::StoredSz("CompressedFolder")},
        {".zip\\ShellNew", "Data", {REG_BINARY, wt::ZipTemplateBytes()}},
    };
    for (const auto& turn : Turns) {
        SCOPED_TRACE(turn.name);
        FreshPrefix();
        wt::ExactDeleteTree(Classes, ".zip");
        PutAll(Classes, owner);
        Put(Classes, {".zip", "Content Type", wt::StoredSz("application/x-zip-compressed")});
        wt::RegSnapshot expected = wt::ExactSnapshot(Classes, ".zip");
        MakeInstallation(OneFolder);
        SilentSetup(OneFolder);
        if (turn.retaken) {
            PutAll(Classes, owner);
            expected = WithoutValuesNaming(wt::ExactSnapshot(Classes, ".zip"), OneFolder);
        }
        if (turn.setUpAgain)
            SilentSetup(OneFolder);
        Uninstall(OneFolder);
        EXPECT_EQ("", wt::Diff(expected, wt::ExactSnapshot(Classes, ".zip")));
    }
}

// What a setup of the earlier layout left, which kept its records in the
// user's settings: ".zip" taken from the shell's compressed folders, with
// the whole record of it ("Layout" 2, its previous values below "Previous"),
// the ZIP document type opening with the folder's program, and the
// uninstall entry naming the folder's uninstaller.
void PlantEarlierLayout(const std::string& folder)
{
    const std::string record = "Software\\Molvane\\Setup\\.zip";
    std::string program = wt::Join(folder, "Molvane.exe");
    PutAll(User, {
                     {record, "Set", Dword(1)},
                     {record, "Exist", Dword(1)},
                     {record, "Type", wt::StoredSz("CompressedFolder")},
                     {record, "Content", wt::StoredSz("application/x-zip-compressed")},
                     {record, "ShellNew", wt::StoredSz("*")},
                     {record + "\\Previous", "", wt::StoredSz("CompressedFolder")},
                     {record + "\\Previous", "Content Type", wt::StoredSz("application/x-zip-compressed")},
                     {record + "\\Previous\\ShellNew", "NullFile", wt::StoredSz("")},
                     {record, "Layout", Dword(2)},
                 });
    wt::ExactDeleteTree(Classes, ".zip");
    PutAll(Classes, {
                        {".zip", "", wt::StoredSz("Molvane.ZIP")},
                        wt::NewFilesFromTemplateFiles()
                            ? Value{".zip\\ShellNew", "FileName", wt::StoredSz(wt::Join(folder, "zipnew.dat"))}
                            : Value{".zip\\ShellNew", "Data", {REG_BINARY, wt::ZipTemplateBytes()}},
                        {"Molvane.ZIP", "", wt::StoredSz("ZIP archive")},
                        {"Molvane.ZIP\\shell\\open\\command", "", wt::StoredSz("\"" + program + "\" \"%1\"")},
                        {"Molvane.ZIP\\DefaultIcon", "", wt::StoredSz(program + ",0")},
                    });
    PutAll(Machine, {
                        {UninstallEntryKey, "DisplayName", wt::StoredSz("Molvane")},
                        {UninstallEntryKey, "UninstallString", wt::StoredSz(Exe(folder))},
                    });
}

const struct {
    const char* name;
    bool setUpAgain;
} EarlierLayoutTurns[] = {
    {"uninstalled", false},
    {"set up again, then uninstalled", true},
};

TEST_F(RecordedOwnership, AnInstallationOfTheEarlierLayoutGoesWhole)
{
    for (const auto& turn : EarlierLayoutTurns)
        ExpectUninstallGivesEverythingBack(turn.name, [&] {
            PlantEarlierLayout(OneFolder);
            if (turn.setUpAgain)
                SilentSetup(OneFolder);
        });
}

}  // namespace
