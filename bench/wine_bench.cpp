// Measurements under Wine, all in one prefix: the silent setup and the
// uninstall side by side with an NSIS installer doing the same work, run in
// turn; start-up against an empty program; where the time of a silent setup
// goes, step by step, from the probe build's stamps; uninstall lists against
// the command interpreter deleting the same tree; the deletion of a key
// tree. Writes Markdown sections into the file named by the first argument.
//   wine_bench.exe OUT.md [ENTRIES] [PEER-SETUP.exe]   (ENTRIES 0: no list rows)
// With MOLVANE_BENCH_LISTS_ONLY set, only the list rows and the key tree.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "wine/wt/desktop.h"
#include "wine/wt/dialog_driver.h"
#include "wine/wt/pe_image.h"
#include "wine/wt/shell_link.h"
#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

const int Rounds = 7;

double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return (double)c.QuadPart * 1000.0 / (double)f.QuadPart;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

std::string Format(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

double TimedRun(const std::string& commandLine, const std::string& folder = "", DWORD timeoutMs = 60000)
{
    double start = Now();
    wt::Run(commandLine, folder, timeoutMs);
    return Now() - start;
}

// Closes the shell's folder windows a setup opened and waits until they are
// gone, so that the next run meets the same desktop and can delete the group.
void CloseFolderWindows()
{
    std::vector<HWND> open = wt::ForeignWindows();
    wt::CloseOtherWindows(0);
    for (HWND w : open)
        wt::WaitGone(w, 5000);
}

bool ProcessRunning(const char* exeName) { return !wt::ProcessIdsNamed(exeName).empty(); }

struct Pair {
    std::vector<double> ours, peer, ratio;
    void Add(double a, double b)
    {
        ours.push_back(a);
        peer.push_back(b);
        ratio.push_back(a / b);
    }
};

std::string PairRow(const char* what, const Pair& p)
{
    return Format("| %s | %.0f ms | %.0f ms | %.2f |\n", what, Median(p.ours), Median(p.peer), Median(p.ratio));
}

void StoreProgramGroupChoice(DWORD on) { wt::SetDword(HKEY_CURRENT_USER, "Software\\Molvane\\Setup\\Links", "Programs", on); }

// Answers the uninstall confirmation with Yes at once and waits for the
// process; returns the milliseconds from start to its end, or a negative
// number when it was still running after timeoutMs.
double UninstallAnsweringYes(const std::string& exe, const std::string& folder, DWORD timeoutMs)
{
    double start = Now();
    wt::Child child;
    if (!wt::Start(child, Quote(exe), folder))
        return -1;
    DWORD began = GetTickCount();
    HWND box = nullptr;
    while (!box && GetTickCount() - began < 30000 && child.Wait(0) == STILL_ACTIVE) {
        for (HWND w : wt::TopWindows(child.pi.dwProcessId)) {
            char cls[16] = "";
            GetClassNameA(w, cls, sizeof cls);
            if (lstrcmpA(cls, "#32770") == 0 && GetDlgItem(w, IDYES))
                box = w;
        }
        if (!box)
            Sleep(1);
    }
    if (box)
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
    if (child.Wait(timeoutMs) == STILL_ACTIVE) {
        child.Kill();
        return -1;
    }
    return Now() - start;
}

void WaitGonePath(const std::string& path, DWORD ms)
{
    DWORD start = GetTickCount();
    while (wt::FileExists(path) && GetTickCount() - start < ms)
        Sleep(1);
}

const char PeerFolder[] = "C:\\Program Files\\Molvane";
// Both setups start outside the installation folders: the folder window a
// setup opens is a new explorer process under Wine, which would keep the
// current folder it inherits, and "rd" could not remove it.
const char Outside[] = "C:\\bench";
const char OursFolder[] = "C:\\bench\\setup";
// What the installers list: the peer's lists the files it wrote; ours also
// the stand-in of the main program that its folder holds.
const char PeerList[] = "xqvext.dll\r\nxqvnew.dat\r\nzipnew.dat\r\n";

std::string SideBySide(const std::string& peer, const std::string& emptyExe, std::string& notes)
{
    std::string table = "| run | Uninstall.exe | NSIS peer | ratio ours/peer |\n|---|---|---|---|\n";
    std::string exe = wt::Join(OursFolder, "Uninstall.exe");
    std::string peerSetup = Quote(peer) + " /S";
    std::string ourSetup = Quote(exe) + " /setup /s";
    wt::MakeInstallFolder(OursFolder, wt::Build::Release);

    // Warm-up of both, which also makes the templates once.
    TimedRun(ourSetup, Outside);
    TimedRun(peerSetup, Outside);
    CloseFolderWindows();

    Pair setup, noGroup, uninstall;
    for (int i = 0; i < Rounds; ++i) {
        double a = TimedRun(ourSetup, Outside);
        CloseFolderWindows();
        double b = TimedRun(peerSetup, Outside);
        CloseFolderWindows();
        setup.Add(a, b);
    }
    table += PairRow("silent setup, default options, the program group opened in the shell", setup);

    StoreProgramGroupChoice(0);
    for (int i = 0; i < Rounds; ++i) {
        double a = TimedRun(ourSetup, Outside);
        double b = TimedRun(peerSetup, Outside);
        noGroup.Add(a, b);
    }
    StoreProgramGroupChoice(1);
    table += PairRow("silent setup without the program group", noGroup);

    // Each uninstall follows a setup of its own program (not timed).
    std::vector<double> scriptDone;
    int peerLeft = 0, oursLeft = 0;
    for (int i = 0; i < 5; ++i) {
        wt::MakeInstallFolder(OursFolder, wt::Build::Release);
        wt::WriteWholeFile(wt::Join(OursFolder, "Uninstall.lst"), std::string(PeerList) + "Molvane.exe\r\n");
        TimedRun(ourSetup, Outside);
        CloseFolderWindows();
        double start = Now();
        double a = UninstallAnsweringYes(exe, OursFolder, 60000);
        WaitGonePath(OursFolder, 30000);
        scriptDone.push_back(Now() - start);
        if (wt::FileExists(OursFolder)) {
            ++oursLeft;
            std::string names;
            for (const std::string& name : wt::FolderEntries(OursFolder))
                names += " " + name;
            notes += "- Left in our installation folder after an uninstall:" + names + "\n";
        }

        TimedRun(peerSetup, Outside);
        CloseFolderWindows();
        start = Now();
        wt::Run(Quote(wt::Join(PeerFolder, "Uninstall.exe")) + " /S", "C:\\");
        // It goes on in its copy in the temporary folder.
        DWORD began = GetTickCount();
        while ((wt::FileExists(PeerFolder) || ProcessRunning("Un.exe")) && GetTickCount() - began < 30000)
            Sleep(1);
        double b = Now() - start;
        peerLeft += wt::FileExists(PeerFolder);
        uninstall.Add(a, b);
    }
    table += PairRow("uninstall (ours: until the executable has ended, the confirmation answered; "
                     "the peer: until its copy has ended and the folder is gone)", uninstall);
    table += Format("| ours until the installation folder is gone: the removal script, whose `/wait` "
                    "sleeps 2000 ms by design | %.0f ms | | |\n", Median(scriptDone));
    if (peerLeft || oursLeft)
        notes += Format("- Folders left behind by uninstalls: ours %d, the peer %d.\n", oursLeft, peerLeft);

    // Start-up and tear-down only, in turn with the empty program.
    wt::MakeInstallFolder(OursFolder, wt::Build::Release);
    std::vector<double> clean, empty, ratio;
    for (int i = 0; i < Rounds; ++i) {
        double a = TimedRun(Quote(exe) + " /clean");
        double b = TimedRun(emptyExe);
        clean.push_back(a);
        empty.push_back(b);
        ratio.push_back(a / b);
    }
    table += "\n| start-up | median | min | empty Win32 GUI program (median, min) | ratio (median of pairs) |\n"
             "|---|---|---|---|---|\n";
    table += Format("| `Uninstall.exe /clean`: start-up and tear-down only | %.1f ms | %.1f ms | %.1f ms, %.1f ms | "
                    "%.2f |\n",
                    Median(clean), Min(clean), Median(empty), Min(empty), Median(ratio));
    return table;
}

std::string SideBySideMissing()
{
    return "The NSIS peer was not given (scripts/bench.sh builds it from `../shared/peers/molvane-peer.nsi`); "
           "no side-by-side figures.\n";
}

// Where a silent setup's time goes: the probe build's stamps against this
// process's own clock (the performance counter is the same in every process).
std::string Breakdown(const std::string& emptyExe)
{
    const std::string folder = "C:\\bench\\probe";
    wt::MakeInstallFolder(folder, wt::Build::Probe);
    std::string log = "C:\\bench\\stamps.log";
    SetEnvironmentVariableA("MOLVANE_STAMP_LOG", log.c_str());
    std::string command = Quote(wt::Join(folder, "Uninstall.exe")) + " /setup /s";
    wt::Run(command, Outside);
    CloseFolderWindows();

    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> steps;
    std::vector<double> totals, floors;
    for (int i = 0; i < Rounds; ++i) {
        DeleteFileA(log.c_str());
        LARGE_INTEGER f, c;
        QueryPerformanceFrequency(&f);
        QueryPerformanceCounter(&c);
        double start = (double)c.QuadPart * 1000.0 / (double)f.QuadPart;
        wt::Run(command, Outside);
        double end = Now();
        CloseFolderWindows();
        floors.push_back(TimedRun(emptyExe));
        totals.push_back(end - start);
        // Each stamp ends the step it names; before the first, the loader.
        double previous = start;
        bool first = true;
        std::string text = wt::ReadWholeFile(log);
        size_t at = 0;
        while ((at = text.find("Stamp ", at)) != std::string::npos) {
            size_t lineEnd = text.find("\r\n", at);
            std::string line = text.substr(at + 6, lineEnd - at - 6);
            at = lineEnd;
            size_t blank = line.rfind(' ');
            std::string name = line.substr(0, blank);
            double t = atof(line.substr(blank + 1).c_str()) / 1000.0;
            if (first)
                name = "process start until the first stamp (the loader maps the program and the DLLs it "
                       "imports; then \"" + name + "\")";
            first = false;
            if (i == 0)
                order.push_back(name);
            steps[name].push_back(t - previous);
            previous = t;
        }
        std::string label = "after the last stamp until the process has ended";
        if (i == 0)
            order.push_back(label);
        steps[label].push_back(end - previous);
    }
    SetEnvironmentVariableA("MOLVANE_STAMP_LOG", nullptr);

    std::string table = "| step, named by the stamp that ends it | median | share |\n|---|---|---|\n";
    double total = Median(totals);
    for (const std::string& name : order) {
        double ms = Median(steps[name]);
        table += Format("| %s | %.1f ms | %.0f%% |\n", name.c_str(), ms, 100.0 * ms / total);
    }
    table += Format("| **the whole silent setup of the probe build** | **%.1f ms** | |\n", total);
    table += Format("| an empty Win32 GUI program, start to end | %.1f ms | |\n", Median(floors));
    return table;
}

// Wine's trace of one run: when each module was loaded, from the first line
// of the process to its last (the modules freed at its end).
struct LoadTrace {
    std::map<std::string, double> loadedAt;  // module file name, lower case -> ms after the start
    double total = -1;
};

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return (char)tolower(c); });
    return text;
}

// Runs the command from the host side with Wine's module trace, which a
// process under Wine cannot read of the processes it starts (it goes to their
// Unix standard error), in the folder given; exeName picks the process out of
// the trace (its children, a folder window, have their own lines).
LoadTrace TraceLoads(const std::string& windowsCommand, const std::string& folder, const std::string& exeName)
{
    LoadTrace trace;
    std::string file = wt::Env("MOLVANE_PREFIX_UNIX") + "/bench-trace.txt", times = file + ".times";
    // The whole run is timed on the host, from the start of wine to its end:
    // no trace line marks a process's end.
    std::string script = "cd " + wt::ShellQuoted(wt::UnixPath(folder)) + " && s=$(date +%s%N) && WINEDEBUG=+pid,+timestamp,+loaddll wine " +
                         windowsCommand + " 2>" + wt::ShellQuoted(file) + " >/dev/null </dev/null; e=$(date +%s%N); echo $(((e - s) / 1000)) >" +
                         wt::ShellQuoted(times);
    if (!wt::RunOnHost(script))
        return trace;
    std::string text = wt::ReadWholeFile(wt::FromUnix(file));
    double hostMicroseconds = atof(wt::ReadWholeFile(wt::FromUnix(times)).c_str());
    DeleteFileA(wt::FromUnix(file).c_str());
    DeleteFileA(wt::FromUnix(times).c_str());
    std::string pid;
    double start = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        // time:pid:tid:class:channel:function message
        size_t c1 = line.find(':'), c2 = c1 == std::string::npos ? c1 : line.find(':', c1 + 1);
        if (c2 == std::string::npos)
            continue;
        double t = atof(line.c_str()) * 1000.0;
        std::string linePid = line.substr(c1 + 1, c2 - c1 - 1);
        size_t loaded = line.find("Loaded L\"");
        std::string module;
        if (loaded != std::string::npos) {
            size_t close = line.find('"', loaded + 9);
            // Wine writes each backslash of a name twice.
            for (char c : LowerCase(line.substr(loaded + 9, close - loaded - 9)))
                if (c != '\\' || module.empty() || module.back() != '\\')
                    module += c;
        }
        if (pid.empty() && module.size() > exeName.size() &&
            module.compare(module.size() - exeName.size() - 1, std::string::npos, "\\" + LowerCase(exeName)) == 0) {
            pid = linePid;
            start = t;
        }
        if (pid.empty() || linePid != pid)
            continue;
        if (module.empty())
            continue;
        std::string name = module.substr(module.rfind('\\') + 1);
        if (module.find("winsxs") != std::string::npos)
            name += " (side by side)";
        if (!trace.loadedAt.count(name))
            trace.loadedAt[name] = t - start;
    }
    if (!pid.empty() && hostMicroseconds > 0)
        trace.total = hostMicroseconds / 1000.0;
    return trace;
}

// Where a silent setup's time goes, by the trace of both programs: when the
// modules that mark its phases were loaded, medians of several runs each.
std::string TraceBreakdown(const std::string& peer)
{
    static const struct {
        const char* module;
        const char* phase;
    } Marks[] = {
        {"kernel32.dll", "the loader maps the program and the system's base"},
        {"user32.dll", "the windowing library (user32, with the system's fonts)"},
        {"shell32.dll", "the shell"},
        {"ole32.dll", "COM"},
        {"winex11.drv", "the display driver, for the first window (COM's apartment window in both)"},
        {"uxtheme.dll", "themes, for that window"},
        {"comctl32.dll", "the common controls"},
        {"comctl32.dll (side by side)", "the common controls of version 6, for a dialog"},
        {"riched32.dll", "the rich-edit control, for a dialog"},
    };
    std::string exe = wt::Join(OursFolder, "Uninstall.exe");
    wt::MakeInstallFolder(OursFolder, wt::Build::Release);
    std::map<std::string, std::vector<double>> ours, theirs;
    std::vector<double> ourTotals, peerTotals, ratios;
    for (int i = 0; i < Rounds; ++i) {
        LoadTrace a = TraceLoads(Quote(exe) + " /setup /s", Outside, "Uninstall.exe");
        CloseFolderWindows();
        LoadTrace b = TraceLoads(Quote(peer) + " /S", Outside, peer.substr(peer.find_last_of('\\') + 1));
        CloseFolderWindows();
        if (a.total <= 0 || b.total <= 0)
            continue;
        for (auto& [name, ms] : a.loadedAt)
            ours[name].push_back(ms);
        for (auto& [name, ms] : b.loadedAt)
            theirs[name].push_back(ms);
        ourTotals.push_back(a.total);
        peerTotals.push_back(b.total);
        ratios.push_back(a.total / b.total);
    }
    if (ourTotals.empty())
        return "No trace could be taken (the host could not be reached from the prefix).\n";
    auto at = [](std::map<std::string, std::vector<double>>& m, const char* name) {
        return m.count(name) ? Format("%.0f ms", Median(m[name])) : std::string("not loaded");
    };
    std::string table = "| the phase ends when this is loaded | what it is | Uninstall.exe | NSIS peer |\n"
                        "|---|---|---|---|\n";
    for (const auto& mark : Marks)
        table += Format("| %s | %s | %s | %s |\n", mark.module, mark.phase, at(ours, mark.module).c_str(),
                        at(theirs, mark.module).c_str());
    table += Format("| **wine returns** | the rest of the integration, the links, the folder opened, the exit | "
                    "**%.0f ms** | **%.0f ms** |\n",
                    Median(ourTotals), Median(peerTotals));
    table += Format("\nThe modules are timed from the line that loads the program's own image; the whole run from "
                    "the start of `wine` on the host to its end. Ratio ours/peer of the traced runs (median of %zu "
                    "pairs): %.2f; the trace slows the runs down, the more the more modules a run loads.\n",
                    ratios.size(), Median(ratios));
    return table;
}

// What loading each DLL the executable names costs a fresh process, in
// table order: a DLL's own imports are counted with the first that needs them.
std::string DllCosts()
{
    std::string tools = wt::FromUnix(wt::Env("MOLVANE_BENCH_DIR"));
    std::string probe = wt::Join(tools, "dll_cost.exe");
    wt::PeImage image = wt::ReadPeImage(wt::Join(wt::ReleaseDir(), "Uninstall.exe"));
    std::vector<std::string> dlls = image.imports;
    std::vector<std::string> kinds(dlls.size(), "imported: loaded before the entry point");
    // The linker writes no delay-import directory, so they are named here,
    // each before the DLLs that import it.
    std::vector<std::string> delayed = image.delayImports;
    if (delayed.empty())
        delayed = {"user32.dll", "gdi32.dll", "ole32.dll", "shell32.dll"};
    for (const std::string& d : delayed) {
        if (std::find(dlls.begin(), dlls.end(), d) != dlls.end())
            continue;
        dlls.push_back(d);
        kinds.push_back("delay-loaded: at its first call, in the modes that call it");
    }
    dlls.push_back("riched32.dll");
    kinds.push_back("loaded by the program for the setup dialog's rich-edit control");
    std::string args;
    for (const std::string& d : dlls)
        args += " " + d;
    std::map<std::string, std::vector<double>> costs;
    std::string out = "C:\\bench\\dllcost.txt";
    for (int i = 0; i < Rounds; ++i) {
        DeleteFileA(out.c_str());
        wt::Run(Quote(probe) + " " + out + args);
        std::string text = wt::ReadWholeFile(out);
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            std::string line = text.substr(at, end - at);
            at = end == std::string::npos ? text.size() : end + 1;
            size_t blank = line.find(' ');
            if (blank != std::string::npos)
                costs[line.substr(0, blank)].push_back(atof(line.substr(blank + 1).c_str()) / 1000.0);
        }
    }
    std::string table = "| DLL | how | cost in a fresh process (median) |\n|---|---|---|\n";
    for (size_t i = 0; i < dlls.size(); ++i)
        table += Format("| %s | %s | %.1f ms |\n", dlls[i].c_str(), kinds[i].c_str(), Median(costs[dlls[i]]));
    return table;
}

struct Tree {
    std::vector<std::string> files, folders;  // relative to the root, folders outermost first
};

// Nested folders three levels deep holding files: entries in all.
Tree MakeTree(const std::string& root, int entries)
{
    Tree t;
    int perFolder = 8;
    for (int a = 0; (int)(t.files.size() + t.folders.size()) < entries; ++a) {
        std::string da = "d" + std::to_string(a);
        t.folders.push_back(da);
        for (int b = 0; b < 6 && (int)(t.files.size() + t.folders.size()) < entries; ++b) {
            std::string db = da + "\\e" + std::to_string(b);
            t.folders.push_back(db);
            for (int c = 0; c < 6 && (int)(t.files.size() + t.folders.size()) < entries; ++c) {
                std::string dc = db + "\\f" + std::to_string(c);
                t.folders.push_back(dc);
                for (int f = 0; f < perFolder && (int)(t.files.size() + t.folders.size()) < entries; ++f)
                    t.files.push_back(dc + "\\file" + std::to_string(f) + ".dat");
            }
        }
    }
    for (auto& d : t.folders)
        CreateDirectoryA(wt::Join(root, d).c_str(), nullptr);
    for (auto& f : t.files)
        wt::WriteWholeFile(wt::Join(root, f), "x");
    return t;
}

// 60 folders each inside the one before, listed parent first, then names
// that do not exist: a pass deletes one folder, the innermost left.
Tree MakeDeepTree(const std::string& root, int missing)
{
    Tree t;
    std::string path;
    for (int i = 0; i < 60; ++i) {
        path += (i ? "\\" : "") + std::string(1, (char)('a' + i % 26));
        t.folders.push_back(path);
        CreateDirectoryA(wt::Join(root, path).c_str(), nullptr);
    }
    for (int i = 0; i < missing; ++i)
        t.files.push_back("missing" + std::to_string(i) + ".dat");
    return t;
}

int CountPasses(const std::string& log)
{
    std::string text = wt::ReadWholeFile(log);
    int n = 0;
    for (size_t at = 0; (at = text.find("ListPass", at)) != std::string::npos; ++at)
        ++n;
    return n;
}

struct ListCase {
    std::string name;
    int runs;
    DWORD timeoutMs;
    std::function<Tree(const std::string&)> make;
    // The list in the order it is written; the script's order is files,
    // then folders innermost first.
    std::function<std::vector<std::string>(const Tree&, int)> list;
    std::string floorNote;
};

std::string ListRow(const ListCase& c)
{
    int passes = 0;
    bool stopped = false;
    std::vector<double> ours, script;
    for (int i = 0; i < c.runs && !stopped; ++i) {
        std::string f = "C:\\bench\\u" + std::to_string(i);
        wt::MakeInstallFolder(f, wt::Build::Probe);
        Tree t = c.make(f);
        std::string text;
        for (auto& e : c.list(t, i))
            text += e + "\r\n";
        wt::WriteWholeFile(wt::Join(f, "Uninstall.lst"), text);
        wt::Run(Quote(wt::Join(f, "Uninstall.exe")) + " /setup /s", Outside, 60000);
        CloseFolderWindows();
        std::string log = "C:\\bench\\passes.log";
        DeleteFileA(log.c_str());
        SetEnvironmentVariableA("MOLVANE_TEST_LOG", log.c_str());
        double ms = UninstallAnsweringYes(wt::Join(f, "Uninstall.exe"), f, c.timeoutMs);
        SetEnvironmentVariableA("MOLVANE_TEST_LOG", nullptr);
        passes = CountPasses(log);
        if (ms < 0)
            stopped = true;
        else
            ours.push_back(ms);
        // A run of half a minute and more is not repeated: one says enough.
        bool slow = ms < 0 || ms > 30000;
        WaitGonePath(f, 30000);
        wt::RemoveTree(f);

        std::string sf = "C:\\bench\\c" + std::to_string(i);
        wt::MakeDirs(sf);
        Tree st = c.make(sf);
        std::string bat;
        for (auto& e : st.files)
            bat += "del \"" + wt::Join(sf, e) + "\"\r\n";
        for (auto it = st.folders.rbegin(); it != st.folders.rend(); ++it)
            bat += "rd \"" + wt::Join(sf, *it) + "\"\r\n";
        std::string batPath = "C:\\bench\\c" + std::to_string(i) + ".bat";
        wt::WriteWholeFile(batPath, bat);
        script.push_back(TimedRun("cmd /c " + batPath + " >nul 2>nul", "", 600000));
        wt::RemoveTree(sf);
        if (slow)
            break;
    }
    std::string note = c.floorNote + "; list passes: " + std::to_string(passes) + "; runs: " +
                       std::to_string(script.size());
    if (stopped)
        return Format("| %s | still running after %lu s: stopped | %.0f ms | | %s |\n", c.name.c_str(),
                      c.timeoutMs / 1000, Median(script), note.c_str());
    return Format("| %s | %.0f ms | %.0f ms | %.2f | %s |\n", c.name.c_str(), Median(ours), Median(script),
                  Median(ours) / Median(script), note.c_str());
}

std::string KeyTreeRow()
{
    unsigned passes = 0;
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        for (int a = 0; a < 10; ++a)
            for (int b = 0; b < 10; ++b)
                for (int c = 0; c < 10; ++c)
                    wt::SetDword(HKEY_CURRENT_USER,
                                 "Software\\Molvane\\Bench\\k" + std::to_string(a) + "\\k" + std::to_string(b) +
                                     "\\k" + std::to_string(c),
                                 "v", 1);
        double start = Now();
        DeleteRegKeyTree(HKEY_CURRENT_USER, "Bench");
        times.push_back(Now() - start);
        passes = LastDeleteTreePasses();
    }
    bool gone = !wt::KeyExists(HKEY_CURRENT_USER, "Software\\Molvane\\Bench");
    return Format("| DeleteRegKeyTree, 1,000 sub-keys in three levels (1,111 keys) | %.1f ms | | | passes: %u%s |\n",
                  Median(times), passes, gone ? "" : "; KEY LEFT BEHIND");
}

}  // namespace

int main(int argc, char** argv)
{
    wt::KeepDesktopOpen();
    std::string outPath = argc > 1 ? argv[1] : "bench.md";
    int entries = argc > 2 ? atoi(argv[2]) : 10000;
    std::string peer = argc > 3 ? argv[3] : "";
    std::string empty = Quote(wt::Join(wt::FromUnix(wt::Env("MOLVANE_TEST_PROGRAM_DIR")), "empty.exe"));
    std::string notes;
    std::string out;
    auto section = [&](const std::string& title, const std::string& body) {
        out += "## " + title + "\n\n" + body + "\n";
        printf("## %s\n\n%s\n", title.c_str(), body.c_str());
        fflush(stdout);
    };

    bool listsOnly = !wt::Env("MOLVANE_BENCH_LISTS_ONLY").empty();
    if (!listsOnly) {
        section("Side by side with an NSIS installer doing the same work",
                !peer.empty() && wt::FileExists(peer) ? SideBySide(peer, empty, notes) : SideBySideMissing());
        section("Where the time of a silent setup goes", Breakdown(empty));
        if (!peer.empty() && wt::FileExists(peer))
            section("A silent setup beside the peer's, by Wine's trace of both", TraceBreakdown(peer));
        section("What the DLLs cost", DllCosts());
    }

    if (entries <= 0) {  // the side-by-side figures only
        wt::WriteWholeFile(outPath, out);
        return 0;
    }
    std::string lists = "| measurement | median | floor | ratio to floor | notes |\n|---|---|---|---|---|\n";
    ListCase random{"uninstall of a " + std::to_string(entries) + "-entry list in random order", 3, 600000,
                    [&](const std::string& root) { return MakeTree(root, entries); },
                    [](const Tree& t, int i) {
                        std::vector<std::string> list = t.files;
                        list.insert(list.end(), t.folders.begin(), t.folders.end());
                        std::mt19937 random(1234 + i);
                        std::shuffle(list.begin(), list.end(), random);
                        return list;
                    },
                    "floor: del and rd of the same tree in one cmd script"};
    lists += ListRow(random);
    ListCase deep{"uninstall of 60 nested folders listed parent first and 20,000 names that do not exist", 3, 180000,
                  [](const std::string& root) { return MakeDeepTree(root, 20000); },
                  [](const Tree& t, int) {
                      std::vector<std::string> list = t.folders;
                      list.insert(list.end(), t.files.begin(), t.files.end());
                      return list;
                  },
                  "floor: one cmd script with a del of every missing name and an rd of every folder, innermost first"};
    lists += ListRow(deep);
    lists += KeyTreeRow();
    section("Uninstall lists and key trees", lists);
    if (!notes.empty())
        section("Notes of this run", notes);

    wt::WriteWholeFile(outPath, out);
    return 0;
}
