// wine-versions: win10 win98
// Silent setup of the real executable: "/s" as the last switch applies the
// stored choices without making either dialog, and leaves what confirming
// the dialogs on the same choices leaves.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>

#include "support/product_names.h"
#include "wine/wt/dialog_driver.h"
#include "wine/wt/round_trip_model.h"
#include "wine/wt/shell_link.h"
#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

std::string ProgramGroup()
{
    char path[MAX_PATH] = "";
    SHGetSpecialFolderPathA(nullptr, path, CSIDL_PROGRAMS, FALSE);
    return wt::Join(path, ProgramGroupFolder);
}

class SilentSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = "C:\\Molvane";
        wt::MakeInstallFolder(folder, wt::Build::Probe);
        log = wt::FreshTestLog("C:\\probe.log");
        exe = "\"" + wt::Join(folder, "Uninstall.exe") + "\"";
    }
    void TearDown() override { wt::CloseOtherWindows(0); }
    std::string folder, log, exe;
};

// First in this file, so that it meets the prefix as Wine made it.
TEST_F(SilentSetup, FreshPrefixGetsTheDefaultsWithoutAnyDialog)
{
    ASSERT_TRUE(wt::SameOptionBoxes());
    ASSERT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, "Software\\Molvane"));
    std::string iso = wt::ReadString(HKEY_CLASSES_ROOT, ".iso", "");
    std::vector<HWND> before = wt::ForeignWindows();
    // Nobody answers anything: the run has to end by itself.
    EXPECT_EQ(0u, wt::Run(exe + " /setup /s", folder, 60000));
    std::map<std::string, DWORD> expected;
    for (const wt::OptionBox& box : wt::OptionBoxes)
        if (box.name)
            expected[std::string(box.subKey) + "\\" + box.name] = 1;
    expected["Setup\\Links\\Desktop"] = 0;
    expected["Setup\\Links\\StartMenu"] = 0;
    expected["Setup\\CascadedMenu"] = 0;
    EXPECT_EQ(expected, wt::StoredOptionValues());
    EXPECT_EQ("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", ""));
    EXPECT_EQ("Molvane.ZIP", wt::ReadString(HKEY_CLASSES_ROOT, ".zip", ""));
    EXPECT_EQ(iso == "<missing>" || iso.empty() ? "Molvane" : iso, wt::ReadString(HKEY_CLASSES_ROOT, ".iso", ""));
    EXPECT_TRUE(wt::KeyExists(HKEY_CLASSES_ROOT, "*\\shellex\\ContextMenuHandlers\\Molvane"));
    EXPECT_TRUE(wt::FileExists(wt::Join(ProgramGroup(), "Molvane.lnk")));
    // Shell integration is on by default: the New-menu templates are made,
    // as files beside the program or, on Windows 98, in the registry.
    bool win98 = !wt::NewFilesFromTemplateFiles();
    for (const char* type : {"xqv", "zip"}) {
        wt::RegValue data;
        bool inRegistry = wt::ReadValue(HKEY_CLASSES_ROOT, std::string(".") + type + "\\ShellNew", "Data", &data);
        EXPECT_EQ(win98, inRegistry) << type;
        EXPECT_EQ(!win98, wt::FileExists(wt::Join(folder, std::string(type) + "new.dat"))) << type;
    }
    EXPECT_EQ("\"" + wt::Join(folder, "Uninstall.exe") + "\"",
              wt::ReadString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Molvane archiver",
                             "UninstallString"));
    // The program group is opened at the end, as after a confirmed dialog.
    EXPECT_EQ(std::vector<std::string>{ProgramGroup()}, wt::LogDetails(log, "OpenFolder"));
    EXPECT_TRUE(wt::WaitForForeignWindow("ExplorerWClass", ProgramGroupFolder, before) != nullptr);
}

TEST_F(SilentSetup, LastSwitchDecides)
{
    // "/s" first: setup with its dialogs, which wait for a person.
    {
        wt::SetupRun run;
        ASSERT_TRUE(run.Start(folder, "/s /setup"));
        HWND dialog = run.SetupDialog();
        ASSERT_TRUE(dialog);
        wt::TypeKey(dialog, VK_ESCAPE);
        EXPECT_EQ(0u, run.child.Wait(10000));
    }
    // A blank behind "/s": not silent, and "/s " is no mode, so nothing runs.
    wt::DeleteTree(HKEY_CURRENT_USER, "Software\\Molvane");
    wt::RegSnapshot before = wt::Snapshot(HKEY_CURRENT_USER, "Software");
    DWORD start = GetTickCount();
    EXPECT_EQ(0u, wt::Run(exe + " /setup /s ", folder, 20000));
    EXPECT_LT(GetTickCount() - start, 10000u);
    EXPECT_EQ("", wt::Diff(before, wt::Snapshot(HKEY_CURRENT_USER, "Software")));
    EXPECT_TRUE(wt::LogDetails(log, "OpenFolder").empty());
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double MillisecondsOf(const std::string& commandLine, const std::string& folder)
{
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    EXPECT_EQ(0u, wt::Run(commandLine, folder, 60000)) << commandLine;
    QueryPerformanceCounter(&end);
    return (end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart;
}

// Not a check: the time of one silent setup of the release build in a warm
// prefix next to starting and ending an empty Win32 program there.
TEST_F(SilentSetup, WallTimeAgainstAnEmptyProgram)
{
    wt::MakeInstallFolder(folder, wt::Build::Release);
    std::string empty = "\"" + wt::Join(wt::TestBinaryFolder(), "empty.exe") + "\"";
    ASSERT_TRUE(wt::FileExists(empty.substr(1, empty.size() - 2)));
    MillisecondsOf(exe + " /setup /s", folder);  // warm-up
    std::vector<double> setup, floor;
    for (int i = 0; i < 5; ++i) {
        setup.push_back(MillisecondsOf(exe + " /setup /s", folder));
        floor.push_back(MillisecondsOf(empty, folder));
        wt::CloseOtherWindows(0);
    }
    char line[160];
    snprintf(line, sizeof line, "silent setup %.0f ms, empty program %.0f ms (medians of 5, %s)", Median(setup),
             Median(floor), wt::Env("MOLVANE_WINE_VERSION").c_str());
    printf("%s\n", line);
    RecordProperty("timing", line);
}

}  // namespace

namespace {

// The values of HKEY_CURRENT_USER\Software\Molvane a setup starts from.
struct StoredRecord {
    const char* name;
    std::function<void()> seed;
};

const char* const StoredChoices[][2] = {
    {"Setup\\.xqv", "Set"}, {"Setup\\.zip", "Set"},  {"Setup\\.cab", "Set"},  {"Setup\\.arj", "Set"},
    {"Setup\\.lzh", "Set"}, {"Setup\\.ace", "Set"},  {"Setup\\.tar", "Set"},  {"Setup\\.gz", "Set"},
    {"Setup\\.uue", "Set"}, {"Setup\\.bz2", "Set"},  {"Setup\\.jar", "Set"},  {"Setup\\Links", "Desktop"},
    {"Setup\\Links", "StartMenu"}, {"Setup\\Links", "Programs"}, {"Setup", "ShellExt"}, {"Setup", "CascadedMenu"},
    {"Setup", "MenuIcons"},
};

void StoreChoice(const char* subKey, const char* name, DWORD value)
{
    wt::SetDword(HKEY_CURRENT_USER, std::string("Software\\Molvane\\") + subKey, name, value);
}

// Every stored choice set by pattern(index).
std::function<void()> Choices(std::function<DWORD(int)> pattern)
{
    return [pattern] {
        for (int i = 0; i < (int)(sizeof StoredChoices / sizeof StoredChoices[0]); ++i)
            StoreChoice(StoredChoices[i][0], StoredChoices[i][1], pattern(i));
    };
}

void SetRaw(const char* subKey, const char* name, DWORD type, const std::string& bytes)
{
    HKEY key;
    std::string path = std::string("Software\\Molvane\\") + subKey;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name, 0, type, (const BYTE*)bytes.data(), (DWORD)bytes.size());
    RegCloseKey(key);
}

void FreeIso() { wt::DeleteTree(HKEY_CLASSES_ROOT, ".iso"); }

const StoredRecord Records[] = {
    {"first run, .iso held by another program", [] {}},
    {"first run, .iso free", FreeIso},
    {"every stored choice on", Choices([](int) { return 1; })},
    {"every stored choice off", Choices([](int) { return 0; })},
    {"every other choice on", Choices([](int i) { return (DWORD)(i % 2); })},
    {"the other half on", Choices([](int i) { return (DWORD)(1 - i % 2); })},
    {"menu choices kept while shell integration is off",
     [] {
         StoreChoice("Setup", "ShellExt", 0);
         StoreChoice("Setup", "CascadedMenu", 1);
         StoreChoice("Setup", "MenuIcons", 1);
     }},
    {"values the dialog does not show",
     [] {
         FreeIso();
         // ISO follows the rule of who holds ".iso", never a stored value.
         StoreChoice("Setup\\.iso", "Set", 0);
         StoreChoice("Setup\\MenuItems", "ExtrTo", 0);
         wt::SetString(HKEY_CURRENT_USER, "Software\\Molvane\\Setup", "Note", "kept as it is");
     }},
    {"values of another shape",
     [] {
         StoreChoice("Setup\\.cab", "Set", 5);
         SetRaw("Setup\\Links", "Desktop", REG_BINARY, std::string("\x01\x00\x00\x00", 4));
         SetRaw("Setup\\Links", "Programs", REG_SZ, std::string("0\0", 2));
         SetRaw("Setup", "ShellExt", REG_QWORD, std::string(8, '\0'));
     }},
};

// The shell folders' files, links as the shell reads them: a link's bytes
// also hold the times of the folders on its target's way, which every run
// changes.
std::map<std::string, std::string> ShellFoldersAsRead()
{
    std::map<std::string, std::string> out = wt::ShellFolders();
    for (auto& [path, content] : out)
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".lnk") == 0) {
            wt::ShellLinkInfo link = wt::ReadShellLink(path);
            content = link.loaded ? "link to " + link.path + ", " + link.description + ", " + link.arguments + ", " +
                                        link.workingDirectory
                                  : "unreadable link";
        }
    return out;
}

// What a setup leaves: the registry, the shell folders and the installation
// folder.
struct SetupState {
    wt::RegistryState registry;
    std::map<std::string, std::string> links, files;
};

std::string Differences(const SetupState& a, const SetupState& b)
{
    return wt::Diff(a.registry.classes, b.registry.classes) + wt::Diff(a.registry.user, b.registry.user) +
           wt::Diff(a.registry.uninstall, b.registry.uninstall) + wt::Diff(a.registry.appPaths, b.registry.appPaths) +
           wt::DiffMaps(a.links, b.links) + wt::DiffMaps(a.files, b.files);
}

class SilentAsConfirmed : public ::testing::Test {
protected:
    // From a prefix without the product: what earlier tests set up goes, and
    // other programs own what they usually do.
    void SetUp() override
    {
        CoInitialize(nullptr);
        box.RecordInterpreter();
        wt::MakeInstallFolder(box.Folder(), wt::Build::Probe);
        box.WriteList("");
        Uninstall();
        wt::SeedForeignOwners();
    }
    void TearDown() override { CoUninitialize(); }
    void Start(const StoredRecord& record)
    {
        wt::DeleteTree(HKEY_CURRENT_USER, "Software\\Molvane");
        record.seed();
        box.WriteList("");
    }
    SetupState State() const
    {
        return SetupState{wt::ReadRegistryState(), ShellFoldersAsRead(), wt::FolderTree(box.Folder())};
    }
    static void CloseFolderWindows()
    {
        wt::CloseOtherWindows(0);
        wt::EndFolderWindowProcesses();
    }
    // The dialogs shown, each confirmed as a person would.
    void Confirmed()
    {
        wt::SetupRun run;
        ASSERT_TRUE(run.Start(box.Folder()));
        HWND setup = run.SetupDialog();
        ASSERT_TRUE(setup != nullptr);
        wt::PressLater(setup, IDOK);
        HWND done = run.CompletionDialog(30000);
        ASSERT_TRUE(done != nullptr);
        wt::PressLater(done, IDOK);
        EXPECT_EQ(0u, run.child.Wait(30000));
        CloseFolderWindows();
    }
    void Silent()
    {
        EXPECT_EQ(0u, wt::Run("\"" + box.Exe() + "\" /setup /s", box.Folder(), 60000));
        CloseFolderWindows();
    }
    // Back to where the case started: the uninstall gives every type back
    // and removes the links; the list it deletes is written again.
    void Uninstall()
    {
        wt::Child child;
        box.Run(child, IDYES);
        EXPECT_EQ(0u, child.Wait(60000));
        wt::Sandbox::FinishRemovalScripts();
    }
    wt::Sandbox box{"Molvane"};
};

TEST_F(SilentAsConfirmed, LeavesWhatTheConfirmedDialogsLeave)
{
    for (const StoredRecord& record : Records) {
        SCOPED_TRACE(record.name);
        Start(record);
        Confirmed();
        if (HasFatalFailure())
            return;
        SetupState confirmed = State();
        Uninstall();
        Start(record);
        Silent();
        EXPECT_EQ("", Differences(confirmed, State()));
        Uninstall();
        wt::SeedForeignOwners();
    }
}

// What Wine's trace shows of one run of the program: the modules it loaded
// and the classes of the windows it made.
struct RunTrace {
    std::vector<std::string> modules;
    std::vector<std::string> windowClasses;
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return (char)tolower(c); });
    return text;
}

// The quoted text after at in line (Wine's debugstr_w form, L"...").
std::string QuotedAfter(const std::string& line, size_t at)
{
    size_t open = line.find("L\"", at);
    if (open == std::string::npos)
        return "";
    size_t close = line.find('"', open + 2);
    return line.substr(open + 2, close == std::string::npos ? std::string::npos : close - open - 2);
}

// Runs the program from the host side with Wine's trace of module loads and
// window creation, which goes to the Unix standard error of the process:
// a test process cannot read that of the processes it starts itself.
RunTrace Traced(const wt::Sandbox& box, const std::string& switches)
{
    RunTrace trace;
    std::string file = wt::Env("MOLVANE_PREFIX_UNIX") + "/silent-trace.txt";
    std::string script = "cd " + wt::ShellQuoted(wt::UnixPath(box.Folder())) +
                         " && WINEDEBUG=+pid,+loaddll,+win wine " + wt::ShellQuoted(box.Exe()) + " " + switches +
                         " 2>" + wt::ShellQuoted(file) + " >/dev/null </dev/null";
    EXPECT_TRUE(wt::RunOnHost(script));
    std::istringstream lines(wt::ReadWholeFile(wt::FromUnix(file)));
    std::string line, pid;
    while (std::getline(lines, line)) {
        std::string linePid = line.substr(0, line.find(':'));
        if (pid.empty() && line.find("trace:loaddll") != std::string::npos &&
            Lower(line).find("uninstall.exe\"") != std::string::npos)
            pid = linePid;
        if (pid.empty() || linePid != pid)
            continue;
        size_t at;
        if ((at = line.find("Loaded L\"")) != std::string::npos) {
            std::string path = Lower(QuotedAfter(line, at));
            trace.modules.push_back(path.substr(path.rfind('\\') + 1) +
                                    (path.find("winsxs") != std::string::npos ? " (side by side)" : ""));
        } else if ((at = line.find("WIN_CreateWindowEx ")) != std::string::npos) {
            // The window's name comes first, (null) or quoted, then its class.
            size_t name = at + 19;
            size_t cls = line.compare(name, 6, "(null)") == 0 ? name + 6 : line.find('"', line.find("L\"", name) + 2);
            trace.windowClasses.push_back(QuotedAfter(line, cls));
        }
    }
    EXPECT_FALSE(pid.empty()) << "no trace of the run in " << file;
    DeleteFileA(wt::FromUnix(file).c_str());
    return trace;
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& item : items)
        out += item + " ";
    return out;
}

// Neither dialog is made, nor anything loaded that only they use, nor any
// window at all: COM is started without one, where a link is written.
TEST(SilentSetupLoads, NoDialogLibraryAndNoWindow)
{
    wt::Sandbox box("Molvane");
    wt::MakeInstallFolder(box.Folder(), wt::Build::Release);
    struct {
        const char* name;
        DWORD links;
    } cases[] = {
        {"no link", 0},
        {"links written", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"Desktop", "StartMenu", "Programs"})
            StoreChoice("Setup\\Links", name, c.links);
        RunTrace trace = Traced(box, "/setup /s");
        for (const std::string& module : trace.modules) {
            EXPECT_EQ(std::string::npos, module.find("riched")) << module;
            EXPECT_EQ(std::string::npos, module.find("side by side")) << module;
        }
        EXPECT_EQ(std::vector<std::string>{}, trace.windowClasses);
        RecordProperty(std::string("modules, ") + c.name, Joined(trace.modules));
        wt::CloseOtherWindows(0);
        wt::EndFolderWindowProcesses();
    }
}

// A language module whose dialogs cannot be made is no reason for a silent
// setup, which makes none, to leave anything out.
TEST(SilentSetupWithABrokenModule, IntegratesAsWithoutIt)
{
    for (const char* fixture : {"done_only", "no_resources", "unknown_class"}) {
        SCOPED_TRACE(fixture);
        wt::Sandbox box("Molvane");
        wt::MakeInstallFolder(box.Folder(), wt::Build::Probe);
        std::string module = wt::Join(wt::FromUnix(wt::Env("MOLVANE_FIXTURE_DIR")), std::string(fixture) + "\\xqvlng.dll");
        ASSERT_TRUE(wt::CopyOne(module, box.Path("xqvlng.dll")));
        wt::DeleteTree(HKEY_CURRENT_USER, "Software\\Molvane");
        EXPECT_EQ(0u, wt::Run("\"" + box.Exe() + "\" /setup /s", box.Folder(), 60000));
        EXPECT_EQ("Molvane", wt::ReadString(HKEY_CLASSES_ROOT, ".xqv", ""));
        EXPECT_EQ("\"" + box.Exe() + "\"", wt::ReadString(HKEY_LOCAL_MACHINE, std::string(wt::UninstallKey()) +
                                                                                 "\\Molvane archiver",
                                                          "UninstallString"));
        EXPECT_EQ(std::vector<std::string>{ProgramGroup()}, wt::LogDetails(wt::Join(box.Root(), "probe.log"),
                                                                           "OpenFolder"));
        wt::CloseOtherWindows(0);
        wt::EndFolderWindowProcesses();
    }
}

}  // namespace
