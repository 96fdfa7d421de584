// The Windows version a run reports, asked of the running system and held
// against the version the suite was registered for (MOLVANE_WINE_VERSION).
#pragma once
#include <string>

namespace wt {

struct WindowsVersion {
    std::string name;  // "win98", "win10"...: the suite's, or derived from the numbers
    bool nt;           // the NT family
    unsigned major, minor;
};
// Asks GetVersionExA once. A suite registered for a version the system does
// not report fails the current test: its expectations would be the wrong ones.
const WindowsVersion& RunningWindows();
// The NT family (Windows NT 4.0, 2000 and later) rather than 95, 98 and ME.
bool NtFamily();
// Windows ME and 2000 onward make "New" files from a template file; 95, 98
// and NT 4.0 take the bytes from the registry.
bool NewFilesFromTemplateFiles();

}  // namespace wt
