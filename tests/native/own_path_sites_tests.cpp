// The executable's own path is asked in one place: no source file under
// src/ but src/support/platform.cpp asks the system for it, so that every
// value, link and deletion that names the installation takes the path
// ModulePath() gives, which on the NT family is its exact ANSI form or
// nothing. A new site asking GetModuleFileNameA itself would act on a best
// fit of a name the ANSI code page lacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "native/wt/source_scan.h"

namespace {

namespace fs = std::filesystem;
using wt::source_scan::CallsIn;
using wt::source_scan::CodeOnly;

const char PlatformFile[] = "support/platform.cpp";
const char* const OwnPathCalls[] = {"GetModuleFileName", "GetModuleFileNameEx", "_pgmptr", "__argv", "_wpgmptr"};

TEST(OwnPathSites, OnlyThePlatformLayerAsksTheExecutablesPath)
{
    fs::path src = fs::path(MOLVANE_SOURCE_DIR) / "src";
    std::vector<std::string> elsewhere, inPlatform;
    for (const fs::path& file : wt::source_scan::SourcesBelow(src)) {
        std::string name = file.generic_string();
        for (const std::string& call : CallsIn(name, CodeOnly(wt::source_scan::Read(src / file)), OwnPathCalls))
            (name == PlatformFile ? inPlatform : elsewhere).push_back(call);
    }
    EXPECT_TRUE(elsewhere.empty()) << "the executable's path asked outside " << PlatformFile << ":\n"
                                   << wt::source_scan::Listed(elsewhere);
    // Both widths there, so that a scan seeing nothing cannot pass.
    EXPECT_EQ(2u, inPlatform.size()) << wt::source_scan::Listed(inPlatform);
}

}  // namespace
