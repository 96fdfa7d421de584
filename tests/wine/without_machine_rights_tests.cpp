// wine-versions: win10
// Setup and uninstall by a user without an administrator's rights: the keys
// of HKEY_LOCAL_MACHINE that the program writes are ones that user may read
// but not change, and the all-users programs folder refuses every change.
// What belongs to the user (associations, document types, shortcuts,
// settings) is done all the same; the application path, the uninstall entry,
// the shell extension's approval and the installations' records in the
// machine's part are not written, or stay, as is the all-users program
// group; and nothing is said about it. The record of what the user's setup
// wrote goes to the user's settings instead, and the user's uninstall gives
// back all it holds.
//
// Wine applies a key's security when the key is opened, so the keys are
// denied through it, each of them. It never refuses to make a new key below
// one the user may not change, though, as Windows does: the keys the program
// would make there are made beforehand, empty, and denied like the rest. It
// applies no security to files at all, and the tests run as root: the
// all-users programs folder is denied through the probe build's seam
// (MOLVANE_DENIED_FOLDER). The 95 family has neither key security nor an
// all-users group, so the suite runs on the NT family only.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>
#include <shlobj.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "res/resource_ids.h"
#include "support/product_names.h"
#include "wine/wt/dialog_driver.h"
#include "wine/wt/integration_steps.h"
#include "wine/wt/ownership_record.h"
#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

const std::string AppPathKey = std::string(wt::AppPathsKey()) + "\\Molvane.exe";
const std::string EntryKey = std::string(wt::UninstallKey()) + "\\Molvane archiver";
const std::string ApprovedKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
const char ShellExtensionClass[] = "{5C1E7A42-3B9D-4F60-A2C8-71D4E09B6F35}";
const char MachineRecords[] = "Software\\Molvane";
const std::string InstallationsKey = std::string(MachineRecords) + "\\Installations";

// Keys as a user without rights finds them below HKEY_LOCAL_MACHINE: owned
// by the system, readable by everyone and changed by no one. Everyone keeps
// the right to change the security itself, which the program never uses;
// the keys get their own back through it at the end of the scope.
class ReadOnlyMachineKeys {
public:
    explicit ReadOnlyMachineKeys(const std::vector<std::string>& paths)
    {
        PSECURITY_DESCRIPTOR readOnly = nullptr;
        ConvertStringSecurityDescriptorToSecurityDescriptorA("O:SYD:(A;;KR;;;WD)(A;;WDWO;;;WD)", SDDL_REVISION_1,
                                                             &readOnly, nullptr);
        for (const std::string& path : paths) {
            HKEY key;
            if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, READ_CONTROL | WRITE_DAC | WRITE_OWNER, &key) != 0) {
                ADD_FAILURE() << "cannot open " << path;
                continue;
            }
            std::vector<char> own(4096);
            DWORD size = (DWORD)own.size();
            if (RegGetKeySecurity(key, Parts, own.data(), &size) == 0 &&
                RegSetKeySecurity(key, Parts, readOnly) == 0)
                saved_.push_back({path, own});
            else
                ADD_FAILURE() << "cannot deny " << path;
            RegCloseKey(key);
        }
        LocalFree(readOnly);
    }
    ~ReadOnlyMachineKeys()
    {
        for (auto& [path, own] : saved_) {
            HKEY key;
            if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, WRITE_DAC | WRITE_OWNER, &key) == 0) {
                RegSetKeySecurity(key, Parts, own.data());
                RegCloseKey(key);
            }
        }
    }

private:
    static constexpr SECURITY_INFORMATION Parts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    std::vector<std::pair<std::string, std::vector<char>>> saved_;
};

// The machine's side of the program: the application paths, the list of
// installed programs, the approved shell extensions and the installations'
// records, whole.
struct MachineState {
    wt::RegSnapshot appPaths, uninstall, approved, records;
    static MachineState Now()
    {
        return {wt::Snapshot(HKEY_LOCAL_MACHINE, wt::AppPathsKey()),
                wt::Snapshot(HKEY_LOCAL_MACHINE, wt::UninstallKey()), wt::Snapshot(HKEY_LOCAL_MACHINE, ApprovedKey),
                wt::Snapshot(HKEY_LOCAL_MACHINE, MachineRecords)};
    }
    std::string DiffTo(const MachineState& after) const
    {
        return wt::Diff(appPaths, after.appPaths) + wt::Diff(uninstall, after.uninstall) +
               wt::Diff(approved, after.approved) + wt::Diff(records, after.records);
    }
};

// The user's side in the classes: the keys the product takes over, its
// document types and its shell extension's class and handlers.
wt::RegSnapshot UsersClasses()
{
    std::vector<std::string> keys = wt::OwnedKeys();
    for (const char* key : {"Molvane", "Molvane.ZIP", "Molvane.REV", "exefile\\shellex", "*\\shellex",
                            "Folder\\shellex", "Drive\\shellex", "Directory\\shellex"})
        keys.push_back(key);
    keys.push_back(std::string("CLSID\\") + ShellExtensionClass);
    wt::RegSnapshot all;
    for (const std::string& key : keys)
        for (auto& entry : wt::Snapshot(HKEY_CLASSES_ROOT, key))
            all.insert(entry);
    return all;
}

std::string AllUsersGroup() { return wt::Join(wt::ShellFolder(CSIDL_COMMON_PROGRAMS), ProgramGroupFolder); }
std::string UserGroup() { return wt::Join(wt::ShellFolder(CSIDL_PROGRAMS), ProgramGroupFolder); }
std::string DesktopLink() { return wt::Join(wt::ShellFolder(CSIDL_DESKTOPDIRECTORY), "Molvane.lnk"); }

// An administrator's silent setup from folder, its folder window ended.
void SetUpAsAdministrator(const std::string& folder)
{
    ASSERT_EQ(0u, wt::Run("\"" + wt::Join(folder, "Uninstall.exe") + "\" /setup /s", folder, 60000));
    wt::CloseOtherWindows(0);
    wt::EndFolderWindowProcesses();
}

// Nothing of the product anywhere, as on a machine that never had it.
void RemoveEveryTrace()
{
    for (const std::string& key : {AppPathKey, EntryKey})
        wt::DeleteTree(HKEY_LOCAL_MACHINE, key);
    HKEY approved;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, ApprovedKey.c_str(), 0, KEY_SET_VALUE, &approved) == 0) {
        RegDeleteValueA(approved, ShellExtensionClass);
        RegCloseKey(approved);
    }
    wt::ClearOwnedKeys();
    const std::string byClass = std::string("\\") + ShellExtensionClass;
    for (const std::string& key : {"CLSID" + byClass, "exefile\\shellex\\PropertySheetHandlers" + byClass})
        wt::DeleteTree(HKEY_CLASSES_ROOT, key);
    for (const char* key : {"*\\shellex\\ContextMenuHandlers", "Folder\\shellex\\ContextMenuHandlers",
                            "Folder\\shellex\\DragDropHandlers", "Drive\\shellex\\DragDropHandlers",
                            "Directory\\shellex\\ContextMenuHandlers", "Directory\\shellex\\DragDropHandlers"})
        wt::DeleteTree(HKEY_CLASSES_ROOT, std::string(key) + "\\Molvane");
    wt::DeleteTree(HKEY_LOCAL_MACHINE, MachineRecords);
    wt::RemoveTree(AllUsersGroup());
    wt::RemoveTree(UserGroup());
    DeleteFileA(DesktopLink().c_str());
}

void MakeEmptyKey(const std::string& path)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) == 0)
        RegCloseKey(key);
}

class WithoutMachineRights : public ::testing::Test {
protected:
    void SetUp() override
    {
        RemoveEveryTrace();
        box.reset(new wt::Sandbox("install"));
        box->RecordInterpreter();
        wt::MakeInstallFolder(box->Folder(), wt::Build::Probe);
    }
    void TearDown() override
    {
        locked.reset();
        denied.reset();
        box.reset();
        RemoveEveryTrace();
    }
    // From here on the machine's keys and the all-users programs folder
    // are the user's to read only: each key of the installations' records
    // an administrator's setup made, or their list, made empty beforehand.
    void LoseRights()
    {
        MakeEmptyKey(InstallationsKey);
        std::vector<std::string> keys = {AppPathKey, EntryKey, ApprovedKey};
        for (auto& [key, values] : wt::Snapshot(HKEY_LOCAL_MACHINE, MachineRecords))
            keys.push_back(key);
        locked.reset(new ReadOnlyMachineKeys(keys));
        denied.reset(new wt::ScopedEnv("MOLVANE_DENIED_FOLDER", wt::ShellFolder(CSIDL_COMMON_PROGRAMS)));
    }
    // The keys get their security back before they are removed.
    void Restore() { locked.reset(); }
    // The user's uninstall, confirmed: it says nothing more, starts the
    // removal script and deletes the listed files, and the machine's part
    // and the all-users group stay as they were.
    void UninstallKeepingTheMachines(const MachineState& before, const std::map<std::string, std::string>& allUsers)
    {
        box->WriteList("Molvane.exe\r\nxqvext.dll\r\n");
        wt::Child child;
        box->Run(child, IDYES);
        EXPECT_EQ(0u, child.Wait(30000)) << "it did not end: a message waits for an answer";
        EXPECT_NE("", box->AwaitRecordedCommand());
        EXPECT_EQ("", before.DiffTo(MachineState::Now()));
        EXPECT_EQ("", wt::DiffMaps(allUsers, wt::FolderTree(AllUsersGroup()))) << "the all-users group changed";
        EXPECT_FALSE(wt::FileExists(box->Path("Molvane.exe")));
    }
    std::unique_ptr<wt::Sandbox> box;
    std::unique_ptr<ReadOnlyMachineKeys> locked;
    std::unique_ptr<wt::ScopedEnv> denied;
};

// Setup with its dialogs, confirmed with a desktop shortcut: the user's
// part is done and shown as usual, the machine's is not, and the only
// windows are the two dialogs; its record lies in the user's settings. The
// same user's uninstall then gives back everything that record holds. A
// machine where the product was never registered, and one where an
// administrator registered it from another folder: both keep what they had.
TEST_F(WithoutMachineRights, SetupAndUninstallDoTheUsersPartAndLeaveTheMachinesAlone)
{
    for (bool registeredBefore : {false, true}) {
        SCOPED_TRACE(registeredBefore ? "registered by an administrator before" : "never registered");
        wt::MakeInstallFolder(box->Folder(), wt::Build::Probe);
        std::string earlier = wt::Join(box->Root(), "earlier");
        if (registeredBefore) {
            wt::MakeInstallFolder(earlier, wt::Build::Release);
            SetUpAsAdministrator(earlier);
            wt::DeleteTree(HKEY_CURRENT_USER, "Software\\Molvane");
            wt::RemoveTree(UserGroup());
            ASSERT_TRUE(wt::FileExists(AllUsersGroup()));
        } else {
            MakeEmptyKey(AppPathKey);
            MakeEmptyKey(EntryKey);
        }
        std::map<std::string, std::string> allUsersBefore = wt::FolderTree(AllUsersGroup());
        LoseRights();
        MachineState before = MachineState::Now();
        const wt::RegSnapshot classesBefore = UsersClasses();

        wt::SetupRun run;
        ASSERT_TRUE(run.Start(box->Folder()));
        HWND setup = run.SetupDialog();
        ASSERT_TRUE(setup);
        wt::Press(setup, IDC_DESKTOP);
        ASSERT_TRUE(wt::IsChecked(setup, IDC_PROGRAMS));
        ASSERT_TRUE(wt::IsChecked(setup, IDC_SHELLEXT));
        wt::PressLater(setup, IDOK);
        HWND done = run.CompletionDialog(30000);
        ASSERT_TRUE(done);
        EXPECT_EQ(std::vector<HWND>{done}, wt::TopWindows(run.Pid())) << "a window besides the completion dialog";
        wt::PressLater(done, IDOK);
        EXPECT_EQ(0u, run.child.Wait(15000));
        wt::CloseOtherWindows(run.Pid());
        wt::EndFolderWindowProcesses();

        // The machine's part: as it was.
        EXPECT_EQ("", before.DiffTo(MachineState::Now()));
        EXPECT_EQ("", wt::DiffMaps(allUsersBefore, wt::FolderTree(AllUsersGroup()))) << "the all-users group changed";
        if (registeredBefore) {
            EXPECT_EQ(wt::Join(earlier, "Molvane.exe"), wt::ReadString(HKEY_LOCAL_MACHINE, AppPathKey, ""));
        } else {
            EXPECT_EQ("<missing>", wt::ReadString(HKEY_LOCAL_MACHINE, AppPathKey, ""));
            EXPECT_EQ("<missing>", wt::ReadString(HKEY_LOCAL_MACHINE, EntryKey, "UninstallString"));
            EXPECT_FALSE(wt::FileExists(AllUsersGroup()));
        }
        // The user's part: done.
        std::string program = wt::Join(box->Folder(), "Molvane.exe");
        EXPECT_EQ("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", ""));
        EXPECT_EQ("\"" + program + "\" \"%1\"", wt::ReadString(HKEY_CLASSES_ROOT, "Molvane\\shell\\open\\command", ""));
        EXPECT_EQ(program + ",1", wt::ReadString(HKEY_CLASSES_ROOT, "Molvane.REV\\DefaultIcon", ""));
        EXPECT_TRUE(wt::KeyExists(HKEY_CLASSES_ROOT, std::string("CLSID\\") + ShellExtensionClass));
        EXPECT_EQ(1u, wt::StoredOptionValues()["Setup\\Links\\Desktop"]);
        EXPECT_TRUE(wt::FileExists(DesktopLink()));
        EXPECT_TRUE(wt::FileExists(wt::Join(UserGroup(), "Molvane.lnk")));
        const std::string record = wt::OwnershipRecordKey(box->Folder());
        EXPECT_EQ(box->Folder() + "\\", wt::ReadString(HKEY_CURRENT_USER, record, "Folder"));

        UninstallKeepingTheMachines(before, allUsersBefore);
        EXPECT_EQ("", wt::Diff(classesBefore, UsersClasses())) << "expected - / found +";
        EXPECT_FALSE(wt::FileExists(DesktopLink()));
        EXPECT_FALSE(wt::FileExists(UserGroup()));
        EXPECT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, "Software\\Molvane\\Installations"));
        // The settings are shared with the administrator's installation,
        // whose record remains.
        EXPECT_EQ(registeredBefore, wt::KeyExists(HKEY_CURRENT_USER, "Software\\Molvane"));

        Restore();
        denied.reset();
        RemoveEveryTrace();
    }
}

// Uninstall of an administrator's setup: the user's part goes, the
// machine's stays as it was (with the record of that setup, which the user
// may read but not change), the removal script is started, and nothing is
// said after the confirmation.
TEST_F(WithoutMachineRights, UninstallRemovesTheUsersPartAndLeavesTheMachinesEntries)
{
    SetUpAsAdministrator(box->Folder());
    ASSERT_TRUE(wt::FileExists(AllUsersGroup()));
    ASSERT_TRUE(wt::FileExists(UserGroup()));
    ASSERT_NE("<missing>", wt::ReadString(HKEY_LOCAL_MACHINE, ApprovedKey, ShellExtensionClass));
    std::map<std::string, std::string> allUsersBefore = wt::FolderTree(AllUsersGroup());
    LoseRights();
    MachineState before = MachineState::Now();

    UninstallKeepingTheMachines(before, allUsersBefore);
    EXPECT_EQ(wt::Join(box->Folder(), "Molvane.exe"), wt::ReadString(HKEY_LOCAL_MACHINE, AppPathKey, ""));
    EXPECT_EQ("\"" + box->Exe() + "\"", wt::ReadString(HKEY_LOCAL_MACHINE, EntryKey, "UninstallString"));
    EXPECT_EQ("<missing>", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", ""));
    EXPECT_FALSE(wt::KeyExists(HKEY_CLASSES_ROOT, "Molvane"));
    EXPECT_FALSE(wt::KeyExists(HKEY_CLASSES_ROOT, std::string("CLSID\\") + ShellExtensionClass));
    EXPECT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, "Software\\Molvane"));
    EXPECT_FALSE(wt::FileExists(UserGroup()));
}

}  // namespace
