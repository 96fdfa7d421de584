// The paths the system gives are asked in one place each: the executable's
// own, the current directory and the temporary folder in
// src/support/platform.cpp (ModulePath, CurrentFolder, TempFolder), the
// shell folders' in src/integration/shortcuts.cpp (SpecialFolderPath). Both take them, on the
// NT family, in UTF-16 and through their exact ANSI form only
// (ExactAnsiPath), so that every value, link and deletion naming them names
// the same file. A new site asking GetModuleFileNameA or
// SHGetPathFromIDListA itself would act on a best fit of a name the ANSI
// code page lacks, which may be another installation's or another user's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "native/wt/source_scan.h"

namespace {

namespace fs = std::filesystem;
using wt::source_scan::CallsIn;
using wt::source_scan::CodeOnly;

// Each call that gives a path of the system, and the one file that asks it:
// its narrow form for the 95 family and its wide form for the NT family.
const struct {
    const char* call;
    const char* file;
} Askers[] = {
    {"GetModuleFileName", "support/platform.cpp"},
    {"GetCurrentDirectory", "support/platform.cpp"},
    {"GetTempPath", "support/platform.cpp"},
    {"SHGetPathFromIDList", "integration/shortcuts.cpp"},
};
// Other ways to the same paths, asked nowhere.
const char* const Bypasses[] = {"SHGetSpecialFolderPath", "SHGetFolderPath", "_pgmptr", "_wpgmptr", "__argv"};

TEST(OwnPathSites, TheSystemsPathsAreAskedInOnePlaceEachAndTakenExactly)
{
    fs::path src = fs::path(MOLVANE_SOURCE_DIR) / "src";
    std::vector<std::string> bypasses;
    for (const auto& asker : Askers) {
        const char* calls[] = {asker.call};
        std::vector<std::string> elsewhere, inPlace;
        for (const fs::path& file : wt::source_scan::SourcesBelow(src)) {
            std::string name = file.generic_string();
            std::string code = CodeOnly(wt::source_scan::Read(src / file));
            for (const std::string& call : CallsIn(name, code, calls))
                (name == asker.file ? inPlace : elsewhere).push_back(call);
            if (&asker == Askers)
                for (const std::string& call : CallsIn(name, code, Bypasses))
                    bypasses.push_back(call);
        }
        EXPECT_TRUE(elsewhere.empty()) << asker.call << " asked outside " << asker.file << ":\n"
                                       << wt::source_scan::Listed(elsewhere);
        // Both widths there, so that a scan seeing nothing cannot pass.
        EXPECT_EQ(2u, inPlace.size()) << wt::source_scan::Listed(inPlace);
        // And the wide answer taken through the exact form.
        const char* exact[] = {"ExactAnsiPath"};
        EXPECT_FALSE(CallsIn(asker.file, CodeOnly(wt::source_scan::Read(src / asker.file)), exact).empty())
            << asker.file;
    }
    EXPECT_TRUE(bypasses.empty()) << wt::source_scan::Listed(bypasses);
}

}  // namespace
