// Runs the current test again in a copy of the test binary in a folder of
// its own, for code that writes files beside the running executable (the
// shared build folder would otherwise receive them, from every suite that
// runs in parallel). The copy shares the prefix, so the registry is the same.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace wt {

// True inside a copy that RunInScratchCopy started.
bool InScratchCopy();
// The copy's folder for the current test (C:\scratch\<suite>.<test>).
std::string ScratchFolder();

struct ScratchRun {
    DWORD exitCode;      // STILL_ACTIVE when it had to be killed
    std::string output;  // what the copy printed
};
// Copies the test binary into ScratchFolder() and runs the current test
// there, with the extra environment given, to its end.
ScratchRun RunInScratchCopy(const std::vector<std::pair<std::string, std::string>>& environment = {},
                            DWORD timeoutMs = 600000);
// For a test whose whole body belongs in the copy:
//   if (wt::RanInScratchCopy()) return;
// In the original it runs the copy, expects it to pass and returns true;
// in the copy it returns false and the body runs.
bool RanInScratchCopy();

}  // namespace wt
