// wine-versions: win10 win98
// The product's document types, application path, uninstall entry and shell
// extension as the registry holds them afterwards and as the shell uses them.
//
// The registration steps take their paths from the running executable, so
// the test copies its own binary into an installation folder and runs the
// steps there in a child process (Child.RunSteps, filtered by name).
#include <gtest/gtest.h>
#include <windows.h>

#include <shellapi.h>
#include <shlwapi.h>

#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "integration/doc_types.h"
#include "integration/shell_extension.h"
#include "lang/ext_resource.h"
#include "registry/registry.h"
#include "support/platform.h"
#include "wine/wt/ownership_record.h"
#include "wine/wt/wine_test.h"

namespace {

// Carries the work order from a test to its child process. RunSteps puts a comma-separated list of
// step names here, and Child.RunSteps in the copied binary splits the list and runs the steps in
// that order. The tests take registry snapshots in their own process around that child run and
// judge the steps by the difference. They therefore clean the keys, make the installation folder
// and seed earlier values first, then take the snapshot, then run the steps.
const char StepsVariable[] = "MOLVANE_REGISTRATION_STEPS";
const char AppPathKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Molvane.exe";
const char UninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Molvane archiver";
const char ApprovedKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
// The id serves as a key name, a value name and value data below. ComLoadsTheRegisteredModule
// spells it again as a wide literal, so the two have to change together.
const char ClassId[] = "{5C1E7A42-3B9D-4F60-A2C8-71D4E09B6F35}";
// Parent of the three keys above, so one snapshot of it shows writes to the application path, the
// uninstall entry and the approval list alike.
const char WindowsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";

// Blanks are kept, so "AppPath, DocumentTypes" would give " DocumentTypes", which the child
// rejects as an unknown step. Empty text gives no parts.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        parts.push_back(part);
    return parts;
}

IntegrationOptions Options(bool shellExtension)
{
    // The empty braces zero the whole structure, so the shell extension's flag is the single one
    // that can be set.
    IntegrationOptions options{};
    options.flag[FlagShellExt] = shellExtension ? 1 : 0;
    return options;
}

// Runs in the child, beside the Uninstall.exe whose string table it uses.
TEST(Child, RunSteps)
{
    // An ordinary run of the whole binary reaches this test as well. Without the variable it must
    // skip, or it would register the product from the build folder.
    std::string steps = wt::Env(StepsVariable);
    if (steps.empty())
        GTEST_SKIP() << "run by the registration tests only";
    char own[PathCapacity];
    ASSERT_TRUE(SiblingPath(own, "Uninstall.exe"));
    // Mapped as data, the executable gives access to its resources without its code being run.
    HMODULE module = LoadLibraryExA(own, NULL, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module != NULL);
    TheExtResource().Load(module, nullptr);
    // The steps share one process and run in the order listed. An unknown name fails this test,
    // and RunSteps sees that as an exit code other than 0.
    for (auto& step : Split(steps)) {
        if (step == "AppPath")
            RegisterAppPath();
        else if (step == "DocumentTypes")
            RegisterDocumentTypes();
        else if (step == "UninstallEntry")
            RegisterUninstallEntry();
        else if (step == "ShellExtension")
            ApplyShellExtension(Options(true));
        else if (step == "NoShellExtension")
            ApplyShellExtension(Options(false));
        else
            FAIL() << "unknown step " << step;
    }
    // The resource object was handed this module, so it lets go before the module is unmapped.
    TheExtResource().Release();
    FreeLibrary(module);
}

std::string SelfPath() { return wt::TestBinaryPath(); }

// Full path of the test binary copied into folder.
std::string ChildIn(const std::string& folder) { return wt::Join(folder, "registration_tests.exe"); }

// Runs the named steps from a copy of this binary in folder, with the given
// current directory.
void RunSteps(const std::string& folder, const std::string& steps, const std::string& currentDir)
{
    // The steps find their folder through the running executable, so the binary has to lie there
    // before it starts. The tests call MakeInstallFolder on the folder first.
    ASSERT_TRUE(wt::CopyOne(SelfPath(), ChildIn(folder)));
    wt::ChildRun run = wt::RunTestBinary(ChildIn(folder), "Child.RunSteps", currentDir, {{StepsVariable, steps}}, 30000);
    // A skipped child also exits with 0, so an empty step list would pass here without registering
    // anything. A failed assertion leaves this helper alone; the calling test goes on with the
    // failure recorded.
    ASSERT_EQ(0u, run.exitCode) << steps << "\n" << run.output;
}

// Gives REG_SZ data as the registry stores it, with the terminator: "ab" becomes 3 bytes. The NUL
// is added as a counted string because appending the literal "\0" would add nothing.
std::string Sz(const std::string& text) { return text + std::string(1, '\0'); }

// One expected registry value. ExpectValues compares type and text, while Names uses just the
// place, so a row meant for Names alone may leave the text empty.
struct Value {
    HKEY root;
    std::string key;
    std::string name;
    std::string text;  // REG_SZ, without its NUL
};

std::string RootName(HKEY root)
{
    return root == HKEY_CLASSES_ROOT ? "HKCR" : root == HKEY_LOCAL_MACHINE ? "HKLM" : "HKCU";
}

// Brings a key into the form snapshots use, whose key paths are in lower case. Value names keep
// their case and are not passed through here.
std::string Lower(std::string s)
{
    // Lowers by characters of the ANSI code page. In a double-byte code page the second byte of a
    // character can lie in the range of A to Z, and lowering byte by byte would damage it.
    CharLowerBuffA(&s[0], (DWORD)s.size());
    return s;
}

// A missing value ends the check at that row, since there is nothing to compare. A wrong type or
// text is recorded and the remaining rows are still checked.
void ExpectValues(const std::vector<Value>& values)
{
    for (auto& v : values) {
        wt::RegValue stored{};
        ASSERT_TRUE(wt::ReadValue(v.root, v.key, v.name, &stored)) << RootName(v.root) << "\\" << v.key << " ["
                                                                  << v.name << "]";
        EXPECT_EQ((DWORD)REG_SZ, stored.type) << v.key << " [" << v.name << "]";
        EXPECT_EQ(Sz(v.text), stored.data) << v.key << " [" << v.name << "]";
    }
}

// "ROOT\key [name]" of every value that differs between the snapshots.
std::set<std::string> Changed(HKEY root, const wt::RegSnapshot& before, const wt::RegSnapshot& after)
{
    // Added and removed keys are passed over, so a new key shows up here through the values in it.
    // The strings have the form that Names builds, which lets the two sets be compared directly.
    std::set<std::string> out;
    for (const wt::RegChange& c : wt::Changes(before, after))
        if (c.kind != wt::RegChange::AddedKey && c.kind != wt::RegChange::RemovedKey)
            out.insert(RootName(root) + "\\" + c.key + " [" + c.name + "]");
    return out;
}

std::set<std::string> Names(const std::vector<Value>& values)
{
    std::set<std::string> out;
    for (auto& v : values)
        out.insert(RootName(v.root) + "\\" + Lower(v.key) + " [" + v.name + "]");
    return out;
}

// These lie under types that belong to the shell and are used by other programs too. The last part
// of each path is the product's own, so deleting one of these keys leaves its neighbours alone.
const char* const SharedHandlerKeys[] = {
    "*\\shellex\\ContextMenuHandlers\\Molvane",     "Folder\\shellex\\ContextMenuHandlers\\Molvane",
    "Folder\\shellex\\DragDropHandlers\\Molvane",   "Drive\\shellex\\DragDropHandlers\\Molvane",
    "Directory\\shellex\\ContextMenuHandlers\\Molvane", "Directory\\shellex\\DragDropHandlers\\Molvane",
};

// Here the class id is the key's own name, so the default value stays empty. Two types times two
// kinds, and one for exefile, make 5 keys.
std::vector<std::string> ClassNamedHandlerKeys()
{
    std::vector<std::string> keys;
    for (const char* type : {"Molvane", "Molvane.ZIP"})
        for (const char* kind : {"ContextMenuHandlers", "PropertySheetHandlers"})
            keys.push_back(std::string(type) + "\\shellex\\" + kind + "\\" + ClassId);
    keys.push_back(std::string("exefile\\shellex\\PropertySheetHandlers\\") + ClassId);
    return keys;
}

// The handler keys of the shell extension and its approval, as setup writes them.
std::vector<Value> HandlerRows()
{
    // Three ways of naming the class meet here: as the key's name with an empty value (5 rows), as
    // the default value of a key with a fixed name (2 and 6 rows), and as a value name in the
    // approval list (1 row), 14 in all.
    std::vector<Value> rows;
    for (auto& key : ClassNamedHandlerKeys())
        rows.push_back({HKEY_CLASSES_ROOT, key, "", ""});
    for (const char* key : {"Molvane\\shellex\\DropHandler", "Molvane.ZIP\\shellex\\DropHandler"})
        rows.push_back({HKEY_CLASSES_ROOT, key, "", ClassId});
    for (const char* key : SharedHandlerKeys)
        rows.push_back({HKEY_CLASSES_ROOT, key, "", ClassId});
    rows.push_back({HKEY_LOCAL_MACHINE, ApprovedKey, ClassId, "Molvane shell extension"});
    return rows;
}

// Gives each test a registry without the product's keys and two folder names. The registry is the
// real one of the running system, so Clean runs before the test as well as after it, in case an
// earlier run was cut short. Tests with several rows call Clean again for each row and remove the
// folder themselves, since Clean touches the registry alone.
class Registration : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clean();
        // Blanks and characters outside ASCII make an unquoted path or a wrong conversion show up
        // in the compared bytes.
        folder = wt::Acp(u8"C:\\Program Files\\Molvane 测试\\安装 目录");
        // Differs from the installation folder on purpose: the "Path" value of the application
        // path is expected to hold the directory the child was started in, and equal folders would
        // hide a mix-up.
        startDir = wt::Acp(u8"C:\\起点 目录");
        wt::MakeDirs(startDir);
    }
    void TearDown() override
    {
        Clean();
        // The parent goes, not just the installation folder inside it, so nothing of the tree made
        // for the test stays.
        wt::RemoveTree(wt::Acp(u8"C:\\Program Files\\Molvane 测试"));
        wt::RemoveTree(startDir);
    }
    static void Clean()
    {
        // The two extensions are here because the tests write them themselves.
        for (const char* key : {"Molvane", "Molvane.ZIP", "Molvane.REV", ".rev", ".xqv"})
            wt::DeleteTree(HKEY_CLASSES_ROOT, key);
        wt::DeleteTree(HKEY_CLASSES_ROOT, std::string("CLSID\\") + ClassId);
        // exefile is the system's own type, so just the one key named by the class id may be
        // deleted below it.
        wt::DeleteTree(HKEY_CLASSES_ROOT, std::string("exefile\\shellex\\PropertySheetHandlers\\") + ClassId);
        for (const char* key : SharedHandlerKeys)
            wt::DeleteTree(HKEY_CLASSES_ROOT, key);
        wt::DeleteTree(HKEY_LOCAL_MACHINE, AppPathKey);
        wt::DeleteTree(HKEY_LOCAL_MACHINE, UninstallKey);
        wt::DeleteTree(HKEY_CURRENT_USER, "Software\\Molvane");
        wt::DeleteOwnershipRecords();
        HKEY key;
        // The approval list is shared with other shell extensions, so a single value is taken out
        // instead of the key. If the key cannot be opened, the value is left as it is.
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, ApprovedKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, ClassId);
            RegCloseKey(key);
        }
    }
    std::string Program() { return wt::Join(folder, "Molvane.exe"); }
    // The shell puts the file's path in place of %1. Both parts need their quotes because the
    // folder and the archive names contain blanks.
    std::string OpenCommand() { return "\"" + Program() + "\" \"%1\""; }
    std::string folder, startDir;
};

TEST_F(Registration, DocumentTypesAndApplicationEntriesHoldTheFolderByteForByte)
{
    const std::string fixtures = wt::FromUnix(wt::Env("MOLVANE_FIXTURE_DIR"));
    const struct {
        const char* what;
        std::string languageModule;  // empty: the program's own texts
        std::string archive, zip, volume, product, publisher;
    } languages[] = {
        {"own texts", "", wt::Gbk(u8"Molvane 档案文件"), wt::Gbk(u8"Molvane ZIP 档案文件"), wt::Gbk(u8"XQV 恢复卷"),
         wt::Gbk(u8"Molvane 压缩专家"), "Molvane"},
        // The module has no publisher: the program's own text stands in.
        {"language module", wt::Join(fixtures, "lack5108\\xqvlng.dll"), "Module 5109", "Module 5110", "Module 5111",
         "Module 5101", "Molvane"},
    };
    for (auto& language : languages) {
        Clean();
        wt::RemoveTree(folder);
        wt::MakeInstallFolder(folder, wt::Build::Probe);
        if (!language.languageModule.empty())
            ASSERT_TRUE(wt::CopyOne(language.languageModule, wt::Join(folder, "xqvlng.dll")));
        // ".rev" is taken whoever held it, once its previous owner is recorded.
        ASSERT_TRUE(wt::SetString(HKEY_CLASSES_ROOT, ".rev", "", "Other.REV"));
        // Taken after ".rev" was seeded, so the seed counts as the earlier state and its
        // replacement by "Molvane.REV" as a change. An empty key name stands for the whole root.
        const wt::RegSnapshot classesBefore = wt::Snapshot(HKEY_CLASSES_ROOT, "");
        // The ownership record lies outside this key, under Software\Molvane, so it does not count
        // among the changes and is compared separately below.
        const wt::RegSnapshot machineBefore = wt::Snapshot(HKEY_LOCAL_MACHINE, WindowsKey);
        const wt::RegSnapshot userBefore = wt::Snapshot(HKEY_CURRENT_USER, "Software");

        RunSteps(folder, "AppPath,DocumentTypes,UninstallEntry", startDir);

        const std::string p = Program();
        // The uninstall commands name the copied test binary because the step writes the path of
        // the executable it runs in. The other program paths name Molvane.exe beside it.
        const std::vector<Value> written = {
            {HKEY_LOCAL_MACHINE, AppPathKey, "", p},
            {HKEY_LOCAL_MACHINE, AppPathKey, "Path", startDir},
            {HKEY_CLASSES_ROOT, "Molvane", "", language.archive},
            {HKEY_CLASSES_ROOT, "Molvane\\shell\\open\\command", "", OpenCommand()},
            {HKEY_CLASSES_ROOT, "Molvane\\DefaultIcon", "", p + ",0"},
            {HKEY_CLASSES_ROOT, "Molvane.ZIP", "", language.zip},
            {HKEY_CLASSES_ROOT, "Molvane.ZIP\\shell\\open\\command", "", OpenCommand()},
            {HKEY_CLASSES_ROOT, "Molvane.ZIP\\DefaultIcon", "", p + ",0"},
            {HKEY_CLASSES_ROOT, ".rev", "", "Molvane.REV"},
            {HKEY_CLASSES_ROOT, "Molvane.REV", "", language.volume},
            {HKEY_CLASSES_ROOT, "Molvane.REV\\shell\\open\\command", "", OpenCommand()},
            {HKEY_CLASSES_ROOT, "Molvane.REV\\DefaultIcon", "", p + ",1"},
            {HKEY_LOCAL_MACHINE, UninstallKey, "DisplayName", language.product},
            {HKEY_LOCAL_MACHINE, UninstallKey, "UninstallString", "\"" + ChildIn(folder) + "\""},
            {HKEY_LOCAL_MACHINE, UninstallKey, "QuietUninstallString", "\"" + ChildIn(folder) + "\" /s"},
            {HKEY_LOCAL_MACHINE, UninstallKey, "Publisher", language.publisher},
            {HKEY_LOCAL_MACHINE, UninstallKey, "URLInfoAbout", "http://www.molvane.com/"},
            {HKEY_LOCAL_MACHINE, UninstallKey, "InstallLocation", folder + "\\"},
            {HKEY_LOCAL_MACHINE, UninstallKey, "DisplayIcon", p + ",0"},
        };
        SCOPED_TRACE(language.what);
        ExpectValues(written);
        // The product can be neither changed nor repaired, only removed.
        std::vector<Value> all = written;
        for (const char* name : {"NoModify", "NoRepair"}) {
            wt::RegValue stored{};
            EXPECT_TRUE(wt::ReadValue(HKEY_LOCAL_MACHINE, UninstallKey, name, &stored)) << name;
            EXPECT_EQ(wt::RecordDword(1), stored) << name;
            // The text stays empty because these two are DWORD values, checked just above; from
            // here on the row serves Names, which ignores the text.
            all.push_back({HKEY_LOCAL_MACHINE, UninstallKey, name, ""});
        }

        const wt::RegSnapshot classesAfter = wt::Snapshot(HKEY_CLASSES_ROOT, "");
        const wt::RegSnapshot machineAfter = wt::Snapshot(HKEY_LOCAL_MACHINE, WindowsKey);
        std::set<std::string> changed = Changed(HKEY_CLASSES_ROOT, classesBefore, classesAfter);
        for (auto& name : Changed(HKEY_LOCAL_MACHINE, machineBefore, machineAfter))
            changed.insert(name);
        // Nothing else is written.
        const std::set<std::string> expected = Names(all);
        // Equal sets rule out both a missing and an extra value: 19 strings and 2 DWORDs make 21
        // names for each language.
        EXPECT_EQ(expected, changed);
        // The user's settings are the setup's choices, which these steps do not store.
        EXPECT_EQ("", wt::Diff(userBefore, wt::Snapshot(HKEY_CURRENT_USER, "Software")));
        // The ownership record holds an entry for each value written, with
        // what ".rev" held before, and marks the keys made.
        const std::string recordKey = wt::OwnershipRecordKey(folder);
        // The expected record is built from the same snapshots as the checks above, so it follows
        // what was really written. The key is lowered because snapshots list it so, and the folder
        // is recorded with a closing backslash.
        wt::RegSnapshot record;
        record[Lower(recordKey)]["Folder"] = {REG_SZ, Sz(folder + "\\")};
        wt::AddRecordOf(record, recordKey, HKEY_CLASSES_ROOT, classesBefore, classesAfter, 1);
        wt::AddRecordOf(record, recordKey, HKEY_LOCAL_MACHINE, machineBefore, machineAfter, 1);
        EXPECT_EQ("", wt::Diff(record, wt::Snapshot(HKEY_LOCAL_MACHINE, recordKey)));
        wt::RegValue stamp;
        EXPECT_TRUE(wt::ReadValue(HKEY_LOCAL_MACHINE, "Software\\Molvane\\Installations", "Stamp", &stamp) &&
                    stamp == wt::RecordDword(1));
        std::cout << language.what << ":\n"
                  << wt::Diff(classesBefore, classesAfter) << wt::Diff(machineBefore, machineAfter);
    }
}

TEST_F(Registration, TheShellOpensAnArchiveWithTheStandIn)
{
    wt::MakeInstallFolder(folder, wt::Build::Probe);
    RunSteps(folder, "DocumentTypes", startDir);
    // Until the file associations are made, the test points ".xqv" itself.
    ASSERT_TRUE(wt::SetString(HKEY_CLASSES_ROOT, ".xqv", "", "Molvane"));

    char command[1024];
    DWORD size = sizeof command;
    ASSERT_EQ(S_OK, AssocQueryStringA(0, ASSOCSTR_COMMAND, ".xqv", "open", command, &size));
    EXPECT_EQ(OpenCommand(), command);
    // The size goes in as the room in the buffer and comes back as the length used, so it is set
    // anew before the second query.
    size = sizeof command;
    ASSERT_EQ(S_OK, AssocQueryStringA(0, ASSOCSTR_EXECUTABLE, ".xqv", "open", command, &size));
    EXPECT_EQ(CompareNoCase(Program().c_str(), command), 0) << command;

    // The two blanks in a row show whether the path arrives unchanged: splitting and joining it
    // again at blanks would lose one.
    const std::string archives = wt::Acp(u8"C:\\档案 文件夹\\two  blanks");
    const std::string archive = wt::Join(archives, "my archive.xqv");
    wt::MakeDirs(archives);
    ASSERT_TRUE(wt::WriteWholeFile(archive, "XQV"));
    const std::string log = wt::Join(folder, "Molvane.log");
    // With the log gone, whatever is read later must come from the start made here.
    DeleteFileA(log.c_str());
    HINSTANCE started = ShellExecuteA(NULL, "open", archive.c_str(), NULL, NULL, SW_SHOWNORMAL);
    // ShellExecute reports success by a number above 32; the result is not a usable module handle.
    EXPECT_GT((INT_PTR)started, 32);
    std::string line;
    // The program starts on its own time, so the log is polled: 150 rounds of 100 ms give it about
    // 15 seconds, and the loop ends as soon as there is text.
    for (int i = 0; i < 150 && line.empty(); ++i) {
        Sleep(100);
        line = wt::ReadWholeFile(log);
    }
    ASSERT_FALSE(line.empty()) << "the stand-in did not start";
    // Needed before the next line: with a single byte, size() - 2 would wrap around and substr
    // would throw.
    ASSERT_GE(line.size(), 2u);
    EXPECT_EQ("\r\n", line.substr(line.size() - 2));
    line.resize(line.size() - 2);
    EXPECT_EQ("\"" + Program() + "\" \"" + archive + "\"", line);
    // As the program's own start-up code splits it.
    int n = MultiByteToWideChar(CP_ACP, 0, line.c_str(), -1, nullptr, 0);
    // A length of -1 makes the conversion count the terminator too, so n already has room for it.
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, line.c_str(), -1, &wide[0], n);
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(wide.c_str(), &argc);
    ASSERT_TRUE(argv != nullptr);
    // The program and the archive, nothing more. A lost pair of quotes would split the archive's
    // path at its blanks and raise the count.
    ASSERT_EQ(2, argc);
    char arg[1024];
    WideCharToMultiByte(CP_ACP, 0, argv[1], -1, arg, sizeof arg, nullptr, nullptr);
    EXPECT_EQ(archive, arg);
    // The array and its strings are one block, so a single call frees them.
    LocalFree(argv);
    wt::RemoveTree(wt::Acp(u8"C:\\档案 文件夹"));
}

TEST_F(Registration, ShellExtensionRowsWithAndWithoutTheModule)
{
    const std::string classKey = std::string("CLSID\\") + ClassId;
    const std::string serverKey = classKey + "\\InProcServer32";
    const std::string module = wt::Join(folder, "xqvext.dll");
    const struct {
        const char* what;
        bool withModule;
        bool classKeyBefore;  // an earlier registration left the class key
    } table[] = {
        {"module present", true, false},
        {"module absent", false, false},
        {"module absent, class key of an earlier run", false, true},
    };
    for (auto& row : table) {
        SCOPED_TRACE(row.what);
        Clean();
        wt::RemoveTree(folder);
        wt::MakeInstallFolder(folder, wt::Build::Probe, row.withModule);
        if (row.classKeyBefore) {
            ASSERT_TRUE(wt::SetString(HKEY_CLASSES_ROOT, classKey, "", "Molvane"));
            // The path points elsewhere so that a step which rewrote the class key without a
            // module would show in the comparison.
            ASSERT_TRUE(wt::SetString(HKEY_CLASSES_ROOT, serverKey, "", "D:\\elsewhere\\xqvext.dll"));
        }
        const wt::RegSnapshot classBefore = wt::Snapshot(HKEY_CLASSES_ROOT, classKey);
        RunSteps(folder, "ShellExtension", startDir);
        // Expected in all three rows: the handler keys and the approval do not depend on the
        // module being there, while the class key does.
        ExpectValues(HandlerRows());
        if (row.withModule) {
            ExpectValues({{HKEY_CLASSES_ROOT, classKey, "", "Molvane"},
                          {HKEY_CLASSES_ROOT, serverKey, "", module},
                          {HKEY_CLASSES_ROOT, serverKey, "ThreadingModel", "Apartment"}});
        } else {
            // Without the module the class key has to stay as it was: not made where there was
            // none, and not changed or removed where an earlier run left one.
            EXPECT_EQ("", wt::Diff(classBefore, wt::Snapshot(HKEY_CLASSES_ROOT, classKey)));
            EXPECT_EQ(row.classKeyBefore, wt::KeyExists(HKEY_CLASSES_ROOT, classKey));
        }
    }
}

// COM finds the module through the class registration and loads it; the
// stand-in's class factory then refuses the class.
TEST_F(Registration, ComLoadsTheRegisteredModule)
{
    wt::MakeInstallFolder(folder, wt::Build::Probe);
    RunSteps(folder, "ShellExtension", startDir);
    // COM has to be started on this thread before the class is asked for. SUCCEEDED also accepts
    // S_FALSE, which tells that it was started already.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
    CLSID clsid;
    ASSERT_EQ(S_OK, CLSIDFromString(L"{5C1E7A42-3B9D-4F60-A2C8-71D4E09B6F35}", &clsid));
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, NULL, IID_IClassFactory, (void**)&factory);
    // This code comes from the module's own factory function, whereas a missing registration would
    // give REGDB_E_CLASSNOTREG. The refusal thus shows that the lookup reached the module.
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, hr);
    // Asked by full path, so a module of the same name from another folder does not count, and
    // before CoUninitialize, which may unload it.
    EXPECT_TRUE(GetModuleHandleA(wt::Join(folder, "xqvext.dll").c_str()) != NULL);
    if (factory)
        factory->Release();
    CoUninitialize();
}

// A later setup of the same installation with the shell extension
// unticked takes away what the record says it wrote. A handler key under
// the shell's shared types goes where the setup made it and nothing else is
// in it; one that was there before holds again what it held.
TEST_F(Registration, ShellExtensionRemovalAfterRegistration)
{
    const struct {
        const char* what;
        bool keysBefore;         // the shared handler keys exist before the setup
        const char* heldBefore;  // their default value then; null: none
        const char* addedSince;  // a value another program puts into them after the setup; null: none
    } rows[] = {
        {"keys made by the setup", false, nullptr, nullptr},
        {"keys there before, empty", true, nullptr, nullptr},
        {"keys there before, naming another class", true, "{0D2E74C4-3C34-11D2-A27E-00C04FC30871}", nullptr},
        {"keys made by the setup, with another program's value since", false, nullptr, "Other"},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        Clean();
        wt::RemoveTree(folder);
        wt::MakeInstallFolder(folder, wt::Build::Probe);
        // Holds for each shared key the state expected after the removal. It starts as the state
        // before the setup, and is replaced where another program's value is added.
        std::map<std::string, wt::RegSnapshot> shared;
        for (const char* key : SharedHandlerKeys) {
            HKEY made;
            if (row.keysBefore && RegCreateKeyA(HKEY_CLASSES_ROOT, key, &made) == ERROR_SUCCESS)
                RegCloseKey(made);
            if (row.heldBefore)
                ASSERT_TRUE(wt::SetString(HKEY_CLASSES_ROOT, key, "", row.heldBefore));
            // For a key that does not exist this records its absence, so the final comparison also
            // demands that a key made by the setup is gone.
            shared[key] = wt::Snapshot(HKEY_CLASSES_ROOT, key);
        }
        RunSteps(folder, "ShellExtension", startDir);
        for (const char* key : SharedHandlerKeys)
            if (row.addedSince) {
                ASSERT_TRUE(wt::SetString(HKEY_CLASSES_ROOT, key, row.addedSince, "kept"));
                shared[key] = wt::Snapshot(HKEY_CLASSES_ROOT, key);
                // The new snapshot holds the setup's class id as default value beside "Other". The
                // removal should take the former and keep the latter, so the default, whose name
                // is empty, is struck from the expectation.
                shared[key][Lower(key)].erase("");
            }
        // Run from the same folder as the setup, so that it counts as the same installation and
        // finds that setup's record.
        RunSteps(folder, "NoShellExtension", startDir);

        EXPECT_FALSE(wt::KeyExists(HKEY_CLASSES_ROOT, std::string("CLSID\\") + ClassId));
        for (auto& key : ClassNamedHandlerKeys())
            EXPECT_FALSE(wt::KeyExists(HKEY_CLASSES_ROOT, key)) << key;
        for (const char* key : {"Molvane\\shellex\\DropHandler", "Molvane.ZIP\\shellex\\DropHandler"})
            EXPECT_FALSE(wt::KeyExists(HKEY_CLASSES_ROOT, key)) << key;
        // The parents stay until the uninstall gives back the rest of the record.
        EXPECT_TRUE(wt::KeyExists(HKEY_CLASSES_ROOT, "Molvane\\shellex\\ContextMenuHandlers"));
        for (const char* key : SharedHandlerKeys)
            EXPECT_EQ("", wt::Diff(shared[key], wt::Snapshot(HKEY_CLASSES_ROOT, key))) << key;
        wt::RegValue value;
        // The approval list itself must survive, since other extensions are entered there; just
        // the product's value goes.
        EXPECT_TRUE(wt::KeyExists(HKEY_LOCAL_MACHINE, ApprovedKey));
        EXPECT_FALSE(wt::ReadValue(HKEY_LOCAL_MACHINE, ApprovedKey, ClassId, &value));
    }
}

TEST_F(Registration, ShellExtensionRemovalOnACleanSystemCreatesNothing)
{
    const wt::RegSnapshot classes = wt::Snapshot(HKEY_CLASSES_ROOT, "");
    const wt::RegSnapshot machine = wt::Snapshot(HKEY_LOCAL_MACHINE, WindowsKey);
    // Called in this process, without a child or an installation folder: the fixture has removed
    // the records, so there is nothing to undo. The whole class root is compared, so even an empty
    // parent key opened by creating it would be noticed.
    ApplyShellExtension(Options(false));
    EXPECT_EQ("", wt::Diff(classes, wt::Snapshot(HKEY_CLASSES_ROOT, "")));
    EXPECT_EQ("", wt::Diff(machine, wt::Snapshot(HKEY_LOCAL_MACHINE, WindowsKey)));
}

}  // namespace
