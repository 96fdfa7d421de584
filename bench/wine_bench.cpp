// Measurements under Wine, side by side in one prefix: a silent setup with
// every option against the start of an empty program, an uninstall of a
// 10,000-entry list against the command interpreter's own del and rd, and
// the deletion of a key tree. Prints a Markdown table to the file named by
// the first argument.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "support/wine_test.h"

namespace {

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

// Runs body `runs` times, prepare (untimed) before each; returns the median.
double Time(int runs, const std::function<void(int)>& prepare, const std::function<void(int)>& body)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare(i);
        double start = Now();
        body(i);
        times.push_back(Now() - start);
    }
    return Median(times);
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

void StoreEveryOption()
{
    const char* types[] = {".xqv", ".zip", ".cab", ".arj", ".lzh", ".ace", ".tar", ".gz", ".uue", ".bz2", ".jar"};
    for (const char* t : types)
        wt::SetDword(HKEY_CURRENT_USER, std::string("Software\\Molvane\\Setup\\") + t, "Set", 1);
    for (const char* v : {"Desktop", "StartMenu", "Programs"})
        wt::SetDword(HKEY_CURRENT_USER, "Software\\Molvane\\Setup\\Links", v, 1);
    for (const char* v : {"ShellExt", "CascadedMenu", "MenuIcons"})
        wt::SetDword(HKEY_CURRENT_USER, "Software\\Molvane\\Setup", v, 1);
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

void WaitGonePath(const std::string& path, DWORD ms)
{
    DWORD start = GetTickCount();
    while (wt::FileExists(path) && GetTickCount() - start < ms)
        Sleep(50);
}

// Answers the uninstall confirmation with Yes and waits for the process.
DWORD UninstallAnsweringYes(const std::string& exe, const std::string& folder)
{
    wt::Child child;
    if (!wt::Start(child, Quote(exe), folder))
        return (DWORD)-1;
    HWND box = wt::WaitForWindow(child.pi.dwProcessId, "#32770", 30000);
    if (box)
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
    return child.Wait(600000);
}

int CountPasses(const std::string& log)
{
    std::string text = wt::ReadWholeFile(log);
    int n = 0;
    for (size_t at = 0; (at = text.find("ListPass", at)) != std::string::npos; ++at)
        ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string outPath = argc > 1 ? argv[1] : "bench.md";
    int entries = argc > 2 ? atoi(argv[2]) : 10000;
    std::string tools = wt::FromUnix(wt::Env("MOLVANE_TOOLS_DIR"));
    std::string table;
    auto row = [&](const char* what, double ms, double floor, const std::string& note) {
        char line[512];
        if (floor > 0)
            snprintf(line, sizeof line, "| %s | %.0f ms | %.0f ms | %.1f | %s |\n", what, ms, floor, ms / floor,
                     note.c_str());
        else
            snprintf(line, sizeof line, "| %s | %.1f ms | | | %s |\n", what, ms, note.c_str());
        table += line;
        printf("%s", line);
        fflush(stdout);
    };

    // Silent setup against the floor.
    std::string folder = "C:\\bench\\setup";
    wt::MakeInstallFolder(folder, wt::Build::Release);
    std::string exe = wt::Join(folder, "Uninstall.exe");
    std::string empty = Quote(wt::Join(tools, "empty.exe"));
    double floor = Time(7, nullptr, [&](int) { wt::Run(empty); });
    StoreEveryOption();
    wt::Run(Quote(exe) + " /setup /s", folder, 60000);  // warm-up: creates the templates once
    double setup = Time(7, [&](int) { StoreEveryOption(); }, [&](int) { wt::Run(Quote(exe) + " /setup /s", folder, 60000); });
    row("silent setup, every option set", setup, floor, "floor: start and end of an empty Win32 GUI program");

    // Uninstall of a large list against del and rd in one script.
    int passes = 0;
    double uninstall = Time(3,
        [&](int i) {
            std::string f = "C:\\bench\\u" + std::to_string(i);
            wt::MakeInstallFolder(f, wt::Build::Probe);
            Tree t = MakeTree(f, entries);
            std::vector<std::string> list = t.files;
            list.insert(list.end(), t.folders.begin(), t.folders.end());
            std::mt19937 random(1234 + i);
            std::shuffle(list.begin(), list.end(), random);
            std::string text;
            for (auto& e : list)
                text += e + "\r\n";
            wt::WriteWholeFile(wt::Join(f, "Uninstall.lst"), text);
            StoreEveryOption();
            wt::Run(Quote(wt::Join(f, "Uninstall.exe")) + " /setup /s", f, 60000);
            std::string log = wt::Join(f, "..\\passes" + std::to_string(i) + ".log");
            DeleteFileA(log.c_str());
            SetEnvironmentVariableA("MOLVANE_TEST_LOG", log.c_str());
        },
        [&](int i) {
            std::string f = "C:\\bench\\u" + std::to_string(i);
            UninstallAnsweringYes(wt::Join(f, "Uninstall.exe"), f);
        });
    SetEnvironmentVariableA("MOLVANE_TEST_LOG", nullptr);
    passes = CountPasses("C:\\bench\\passes0.log");
    for (int i = 0; i < 3; ++i)
        WaitGonePath("C:\\bench\\u" + std::to_string(i), 30000);

    double script = Time(3,
        [&](int i) {
            std::string f = "C:\\bench\\c" + std::to_string(i);
            wt::MakeDirs(f);
            Tree t = MakeTree(f, entries);
            std::string bat;
            for (auto& e : t.files)
                bat += "del \"" + wt::Join(f, e) + "\"\r\n";
            for (auto it = t.folders.rbegin(); it != t.folders.rend(); ++it)
                bat += "rd \"" + wt::Join(f, *it) + "\"\r\n";
            wt::WriteWholeFile("C:\\bench\\c" + std::to_string(i) + ".bat", bat);
        },
        [&](int i) { wt::Run("cmd /c C:\\bench\\c" + std::to_string(i) + ".bat", "", 600000); });
    row(("uninstall of a " + std::to_string(entries) + "-entry list in random order").c_str(), uninstall, script,
        "floor: del and rd of the same tree in one cmd script; list passes: " + std::to_string(passes));

    // A settings key with 1,000 sub-keys in three levels.
    unsigned treePasses = 0;
    double tree = Time(5,
        [&](int) {
            for (int a = 0; a < 10; ++a)
                for (int b = 0; b < 10; ++b)
                    for (int c = 0; c < 10; ++c)
                        wt::SetDword(HKEY_CURRENT_USER,
                                     "Software\\Molvane\\Bench\\k" + std::to_string(a) + "\\k" + std::to_string(b) +
                                         "\\k" + std::to_string(c),
                                     "v", 1);
        },
        [&](int) {
            DeleteRegKeyTree(HKEY_CURRENT_USER, "Bench");
            treePasses = LastDeleteTreePasses();
        });
    bool gone = !wt::KeyExists(HKEY_CURRENT_USER, "Software\\Molvane\\Bench");
    row("DeleteRegKeyTree, 1,000 sub-keys in three levels (1,111 keys)", tree, 0,
        "passes: " + std::to_string(treePasses) + (gone ? "" : "; KEY LEFT BEHIND"));

    wt::WriteWholeFile(outPath, table);
    return gone ? 0 : 1;
}
