// What the uninstall suites share: an installation folder with its own
// temporary folder and interpreter, the confirmation answered through Win32,
// and the state compared before and after (registry, shell folders, files).
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/exit_codes.h"
#include "support/product_names.h"
#include "wine/wt/wine_test.h"

namespace wt {

// Sets an environment variable for the processes the test starts; the old
// value comes back at the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        had_ = Env(name).size() > 0;
        old_ = Env(name);
        SetEnvironmentVariableA(name, value.c_str());
    }
    ~ScopedEnv() { SetEnvironmentVariableA(name_.c_str(), had_ ? old_.c_str() : nullptr); }

private:
    std::string name_, old_;
    bool had_;
};

struct CaptionSearch {
    const char* className;
    const std::string* caption;
    std::vector<HWND> found;
};

inline BOOL CALLBACK CollectCaptioned(HWND w, LPARAM lp)
{
    CaptionSearch* a = (CaptionSearch*)lp;
    char cls[64];
    GetClassNameA(w, cls, sizeof cls);
    if (IsWindowVisible(w) && lstrcmpiA(cls, a->className) == 0 && Text(w) == *a->caption)
        a->found.push_back(w);
    return TRUE;
}

// Every visible top-level window of any process with the class and caption.
inline std::vector<HWND> WindowsWithCaption(const char* className, const std::string& caption)
{
    CaptionSearch search{className, &caption, {}};
    EnumWindows(CollectCaptioned, (LPARAM)&search);
    return search.found;
}

inline std::string UninstallCaption() { return Gbk(u8"卸载 Molvane"); }

// The named mutex that one setup or uninstall at a time holds.
inline std::string ClaimName()
{
    const WindowsVersion& v = RunningWindows();
    return std::string(v.nt && v.major >= 5 ? "Local\\" : "") + ClaimMutexName;
}

// The manual-deletion message naming what is left.
inline std::string ManualDeletionText(const std::string& named)
{
    return Gbk(u8"卸载已经完成") + "\n" + Gbk(u8"你应该手动删除 ") + named;
}

// Waits for the uninstaller's confirmation box, checks it and answers it;
// returns once the box is gone.
inline void AnswerConfirmation(Child& child, int answer, const std::string& question = Gbk(u8"继续卸载 Molvane 吗？"),
                               const std::string& caption = UninstallCaption())
{
    HWND box = WaitForWindow(child.pi.dwProcessId, "#32770");
    ASSERT_TRUE(box != nullptr) << "no confirmation";
    EXPECT_EQ(caption, Text(box));
    EXPECT_EQ(question, MessageBoxText(box));
    EXPECT_TRUE(GetDlgItem(box, IDYES) != nullptr);
    EXPECT_TRUE(GetDlgItem(box, IDNO) != nullptr);
    PostMessageA(box, WM_COMMAND, answer, 0);
    EXPECT_TRUE(WaitGone(box));
}

inline bool WaitUntil(DWORD timeoutMs, const std::function<bool()>& done)
{
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(20);
    }
    return true;
}

// Waits until the child shows a message box or ends; the box, or null.
inline HWND MessageOrEnd(Child& child, DWORD timeoutMs = 20000)
{
    HWND box = nullptr;
    WaitUntil(timeoutMs, [&] {
        box = WaitForWindow(child.pi.dwProcessId, "#32770", 0);
        return box != nullptr || child.Wait(0) != STILL_ACTIVE;
    });
    return box;
}

// How the program tells where a file really lies: by its real path, or, as
// on Windows before Vista, by its attributes alone. Wine has the call that
// gives the real path whatever version it reports; the probe build hides it
// from the processes started in the scope of AttributesOnly.
enum class LinkCheck { RealPath, AttributesOnly };
inline std::string LinkCheckName(const ::testing::TestParamInfo<LinkCheck>& info)
{
    return info.param == LinkCheck::RealPath ? "RealPath" : "AttributesOnly";
}
class ScopedLinkCheck {
public:
    explicit ScopedLinkCheck(LinkCheck check)
    {
        if (check == LinkCheck::AttributesOnly)
            hide_.reset(new ScopedEnv("MOLVANE_HIDDEN_EXPORTS", "GetFinalPathNameByHandleW"));
    }

private:
    std::unique_ptr<ScopedEnv> hide_;
};

// The host's path of a path on drive C of the test's prefix.
inline std::string UnixPath(const std::string& windowsPath)
{
    std::string rest = windowsPath.substr(3);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    return Env("MOLVANE_PREFIX_UNIX") + "/drive_c/" + rest;
}

inline std::string ShellQuoted(const std::string& text) { return "'" + text + "'"; }

// Runs a shell script on the host, beside Wine, as a user or another
// program changes a folder there: real symbolic links, names Windows cannot
// make. True once the script has run to its end.
inline bool RunOnHost(const std::string& script)
{
    std::string prefix = Env("MOLVANE_PREFIX_UNIX");
    std::string file = prefix + "/host-step.sh", done = prefix + "/host-step.done";
    DeleteFileA(FromUnix(done).c_str());
    if (prefix.empty() || !WriteWholeFile(FromUnix(file), script + "\ntouch " + ShellQuoted(done) + "\n"))
        return false;
    std::string command = "/bin/sh \"" + file + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Wine's handle of a host process does not tell when it ends; the
    // script's last line does.
    return WaitUntil(20000, [&] { return FileExists(FromUnix(done)); });
}

// The files and folders below a folder, with their contents and read-only,
// hidden and system attributes: "sub\\name" -> bytes, or "<dir>".
inline void ListFolderTree(const std::string& folder, const std::string& prefix,
                           std::map<std::string, std::string>& out)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(Join(folder, "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = fd.cFileName;
        if (name == "." || name == "..")
            continue;
        std::string path = Join(folder, name), key = prefix + name;
        std::string attributes = std::to_string(fd.dwFileAttributes &
                                                (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out[key] = "<dir " + attributes + ">";
            ListFolderTree(path, key + "\\", out);
        } else {
            out[key] = attributes + ":" + ReadWholeFile(path);
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

inline std::map<std::string, std::string> FolderTree(const std::string& folder)
{
    std::map<std::string, std::string> out;
    ListFolderTree(folder, "", out);
    return out;
}

// A link the uninstall met: either gone, or still leading to its target.
// Which of the two is recorded with the test's result.
inline void ExpectGoneOrLeadingTo(const std::string& link, const std::string& target)
{
    DWORD attributes = GetFileAttributesA(link.c_str());
    bool gone = attributes == INVALID_FILE_ATTRIBUTES;
    ::testing::Test::RecordProperty(link.substr(link.rfind('\\') + 1), gone ? "gone" : "left");
    if (gone)
        return;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        EXPECT_EQ(FolderTree(target), FolderTree(link)) << link;
    else
        EXPECT_EQ(ReadWholeFile(target), ReadWholeFile(link)) << link;
}

inline std::string ShellFolder(int csidl)
{
    char path[MAX_PATH] = "";
    return SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE) ? path : "";
}

// The shell folders the product writes links into, whole.
inline std::map<std::string, std::string> ShellFolders()
{
    std::map<std::string, std::string> out;
    for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_STARTMENU, CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) {
        std::string folder = ShellFolder(csidl);
        if (folder.empty())
            continue;
        for (auto& [name, content] : FolderTree(folder))
            out[folder + "\\" + name] = content;
    }
    return out;
}

inline std::string DiffMaps(const std::map<std::string, std::string>& before,
                            const std::map<std::string, std::string>& after)
{
    std::string out;
    for (auto& [k, v] : before) {
        auto it = after.find(k);
        if (it == after.end())
            out += "- " + k + "\n";
        else if (it->second != v)
            out += "~ " + k + "\n";
    }
    for (auto& [k, v] : after)
        if (!before.count(k))
            out += "+ " + k + "\n";
    return out;
}

// The registry the product touches, whole.
struct RegistryState {
    RegSnapshot classes, user, uninstall, appPaths;
};

inline const char* UninstallKey() { return "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"; }
inline const char* AppPathsKey() { return "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths"; }

// Wine keeps its own session state below Software\\Wine (written when the
// first window of a process opens); that is the platform's, not the product's.
inline RegSnapshot WithoutWine(RegSnapshot snapshot)
{
    for (auto it = snapshot.begin(); it != snapshot.end();)
        it = it->first.rfind("software\\wine", 0) == 0 ? snapshot.erase(it) : std::next(it);
    return snapshot;
}

// What changed from one state to the other, a line each; empty when nothing.
inline std::string DiffRegistryStates(const RegistryState& before, const RegistryState& after)
{
    return Diff(before.classes, after.classes) + Diff(before.user, after.user) +
           Diff(before.uninstall, after.uninstall) + Diff(before.appPaths, after.appPaths);
}

inline RegistryState ReadRegistryState()
{
    return RegistryState{Snapshot(HKEY_CLASSES_ROOT, ""), WithoutWine(Snapshot(HKEY_CURRENT_USER, "Software")),
                         Snapshot(HKEY_LOCAL_MACHINE, UninstallKey()),
                         Snapshot(HKEY_LOCAL_MACHINE, AppPathsKey())};
}

// The numbers of the probe's records of one event, one a line.
inline std::string ProbeNumbers(const std::string& log, const std::string& event)
{
    std::string out, key = event + " ";
    size_t at = 0;
    while ((at = log.find(key, at)) != std::string::npos) {
        size_t end = log.find("\r\n", at);
        out += log.substr(at + key.size(), end - at - key.size()) + " ";
        at = end;
    }
    return out;
}

// The probe's "ListPass" records: entries deleted, a pass each.
inline std::string ListPasses(const std::string& log) { return ProbeNumbers(log, "ListPass"); }

// A folder of its own for the test: the installation folder, a temporary
// folder that TMP and TEMP name, the desktop, and a recording stand-in that
// COMSPEC may name (it appends its command line to Molvane.log beside it and
// starts nothing, so the script stays to be read). The folders that
// environment variables name are ASCII: Wine's GetEnvironmentVariableA cuts
// a double-byte value short.
class Sandbox {
public:
    explicit Sandbox(const std::string& installName, const std::string& tempName = "temp")
        : root_("C:\\uninstall sandbox"),
          folder_(Join(root_, installName)),
          temp_(Join(root_, tempName)),
          recorder_(Join(root_, "recorder"))
    {
        FinishRemovalScripts();
        RemoveTree(root_);
        MakeDirs(temp_);
        MakeDirs(recorder_);
        RedirectDesktop();
        CopyOne(Join(ReleaseDir(), "Molvane.exe"), Join(recorder_, "cmd.exe"));
        tmp_.reset(new ScopedEnv("TMP", temp_));
        tempVar_.reset(new ScopedEnv("TEMP", temp_));
        log_.reset(new ScopedEnv("MOLVANE_TEST_LOG", Join(root_, "probe.log")));
    }
    // Wine's desktop folder is the Unix home; the tests' links go to a
    // folder in the prefix instead.
    static void RedirectDesktop()
    {
        std::string desktop = "C:\\users\\Public\\uninstall desktop";
        MakeDirs(desktop);
        SetString(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                  "Desktop", desktop);
        SetString(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                  "Desktop", desktop);
    }
    // A removal script deletes by path, so none may still run when the box
    // is removed or made again under the same name.
    ~Sandbox()
    {
        FinishRemovalScripts();
        RemoveTree(root_);
    }
    // Waits until every removal script the test started has ended, that is
    // until no interpreter process of the run is left (the tests start none
    // of their own; a script file that a recording stand-in left is no
    // running script). Under Wine the 95 family's script never gets past its
    // "start /wait" (see the round-trip test), so there an interpreter that
    // has not ended within a few seconds never will, and is ended, which
    // changes nothing it would ever do. False, and a failure of the test,
    // when a script of the NT family has not ended within timeoutMs; it is
    // ended too, so that it cannot delete anything of the next step.
    static bool FinishRemovalScripts(DWORD timeoutMs = 60000)
    {
        bool nt = NtFamily();
        bool ended = WaitUntil(nt ? timeoutMs : 3000, [] { return Interpreters().empty(); });
        if (!ended && nt)
            ADD_FAILURE() << "a removal script was still running after " << timeoutMs << " ms";
        for (DWORD pid : Interpreters())
            EndProcess(pid);
        return ended || !nt;
    }
    void RecordInterpreter() { comspec_.reset(new ScopedEnv("COMSPEC", Join(recorder_, "cmd.exe"))); }

    const std::string& Root() const { return root_; }
    const std::string& Folder() const { return folder_; }
    std::string Exe() const { return Join(folder_, "Uninstall.exe"); }
    std::string Script() const { return Join(temp_, "Uninstall_Xqv.Bat"); }
    std::string Path(const std::string& name) const { return Join(folder_, name); }
    // The interpreters of the run: cmd.exe, the start.exe of its "start",
    // and a stand-in named COMMAND.COM.
    static std::vector<DWORD> Interpreters()
    {
        std::vector<DWORD> ids;
        for (const char* name : {"cmd.exe", "start.exe", "COMMAND.COM"})
            for (DWORD id : ProcessIdsNamed(name))
                ids.push_back(id);
        return ids;
    }
    std::string RecordedCommand() const { return ReadWholeFile(Join(recorder_, "Molvane.log")); }
    // The stand-in interpreter's command line, once it has run: it writes
    // the line and its end in two steps, so it is read once it has ended.
    std::string AwaitRecordedCommand() const
    {
        FinishRemovalScripts();
        return RecordedCommand();
    }
    std::string ProbeLog() const { return ReadWholeFile(Join(root_, "probe.log")); }

    void WriteList(const std::string& bytes) const { WriteWholeFile(Path("Uninstall.lst"), bytes); }

    // Starts the installed executable in uninstall mode and gives it the answer.
    void Run(Child& child, int answer) const
    {
        ASSERT_TRUE(Start(child, "\"" + Exe() + "\"", root_));
        AnswerConfirmation(child, answer);
    }

    // Runs the executable with "/warning", checks that its message shows
    // and answers it; returns the exit code.
    DWORD RunWarning() const
    {
        Child warning;
        if (!Start(warning, "\"" + Exe() + "\" /warning", root_))
            return (DWORD)-1;
        HWND message = WaitForWindow(warning.pi.dwProcessId, "#32770");
        EXPECT_TRUE(message != nullptr) << "no message";
        if (!message)
            return warning.Wait(0);
        EXPECT_EQ(UninstallCaption(), Text(message));
        PostMessageA(message, WM_COMMAND, IDOK, 0);
        return warning.Wait(20000);
    }

private:
    std::string root_, folder_, temp_, recorder_;
    std::unique_ptr<ScopedEnv> tmp_, tempVar_, log_, comspec_;
};

}  // namespace wt
