// The paths the system gives are asked in one place each: the executable's
// own in src/support/platform.cpp (ModulePath), the shell folders' in
// src/integration/shortcuts.cpp (SpecialFolderPath). Both take them, on the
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

const struct {
    const char* file;
    const char* calls[3];
} Askers[] = {
    {"support/platform.cpp", {"GetModuleFileName", "_pgmptr", "_wpgmptr"}},
    {"integration/shortcuts.cpp", {"SHGetPathFromIDList", "SHGetSpecialFolderPath", "SHGetFolderPath"}},
};

TEST(OwnPathSites, TheSystemsPathsAreAskedInOnePlaceEachAndTakenExactly)
{
    fs::path src = fs::path(MOLVANE_SOURCE_DIR) / "src";
    for (const auto& asker : Askers) {
        std::vector<std::string> elsewhere, inPlace;
        for (const fs::path& file : wt::source_scan::SourcesBelow(src)) {
            std::string name = file.generic_string();
            for (const std::string& call : CallsIn(name, CodeOnly(wt::source_scan::Read(src / file)), asker.calls))
                (name == asker.file ? inPlace : elsewhere).push_back(call);
        }
        EXPECT_TRUE(elsewhere.empty()) << asker.calls[0] << " asked outside " << asker.file << ":\n"
                                       << wt::source_scan::Listed(elsewhere);
        // Both widths there, so that a scan seeing nothing cannot pass, and
        // the wide answer taken through the exact form.
        EXPECT_EQ(2u, inPlace.size()) << wt::source_scan::Listed(inPlace);
        const char* exact[] = {"ExactAnsiPath"};
        EXPECT_FALSE(CallsIn(asker.file, CodeOnly(wt::source_scan::Read(src / asker.file)), exact).empty())
            << asker.file;
    }
}

}  // namespace
