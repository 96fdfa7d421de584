/*
 * Asks the system once for its version numbers, names them from the table, preferring the suite's
 * name wherever the numbers allow it, and keeps the answer for every later call.
 */
#include "wine/wt/windows_version.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "wine/wt/files.h"

namespace wt {

namespace {

struct KnownVersion {
    const char* name;
    bool nt;
    unsigned major, minor;
};
// What Wine reports for each version it can be set to.
const KnownVersion Known[] = {
    {"win95", false, 4, 0}, {"win98", false, 4, 10}, {"winme", false, 4, 90}, {"nt40", true, 4, 0},
    {"win2k", true, 5, 0},  {"winxp", true, 5, 1},   {"win7", true, 6, 1},    {"win8", true, 6, 2},
    {"win81", true, 6, 3},  {"win10", true, 10, 0},
};

// A program whose manifest does not name Windows 8.1 or 10 is told 6.2
// there, as Windows itself does.
bool Reports(const KnownVersion& k, bool nt, unsigned major, unsigned minor)
{
    if (k.nt != nt)
        return false;
    if (k.major == major && k.minor == minor)
        return true;
    // A version above 6.2 may show itself as 6.2: asked for win10, a system reporting NT 6.2 still
    // counts as win10, one reporting 6.1 does not.
    return major == 6 && minor == 2 && (k.major > 6 || (k.major == 6 && k.minor > 2));
}

WindowsVersion Ask(const std::string& asked)
{
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExA(&info);
    WindowsVersion v{"", info.dwPlatformId == VER_PLATFORM_WIN32_NT, info.dwMajorVersion, info.dwMinorVersion};
    for (const KnownVersion& k : Known)
        if (asked == k.name && Reports(k, v.nt, v.major, v.minor))
            v.name = k.name;
    // With no name from the suite, or one the numbers contradict, the exact numbers decide, so 6.2
    // becomes win8; numbers outside the table leave the name empty.
    for (const KnownVersion& k : Known)
        if (v.name.empty() && k.nt == v.nt && k.major == v.major && k.minor == v.minor)
            v.name = k.name;
    return v;
}

}  // namespace

const WindowsVersion& RunningWindows()
{
    static const std::string asked = Env("MOLVANE_WINE_VERSION");
    static const WindowsVersion running = Ask(asked);
    // Tested on every call, not just the first, so each test that asks under a mismatch fails.
    if (!asked.empty() && asked != running.name) {
        ADD_FAILURE() << "the suite runs for " << asked << " but the system reports "
                      << (running.nt ? "NT " : "9x ") << running.major << "." << running.minor;
    }
    return running;
}

bool NtFamily() { return RunningWindows().nt; }

bool NewFilesFromTemplateFiles()
{
    const WindowsVersion& v = RunningWindows();
    // 4.90 passes by its minor number and 5.0 by its major one; 4.0 and 4.10 pass by neither.
    return v.major > 4 || v.minor > 10;
}

}  // namespace wt
