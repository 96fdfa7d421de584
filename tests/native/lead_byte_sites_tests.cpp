// Whether a byte begins a double-byte character is asked in one place,
// IsLeadByteIn (src/support/text.h): the lead-byte table is read directly
// only there and where it is filled, so a new scanner cannot step over
// characters by a rule of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "native/wt/source_scan.h"

namespace {

namespace fs = std::filesystem;

// The table's reader, and the places that fill it from the system or from
// a code page given by number.
const std::set<std::string> TableFiles = {"src/support/text.h", "src/support/platform.cpp",
                                          "src/support/code_page.cpp", "tools/listmaker/listmaker.cpp"};
const char* const TableReads[] = {"isLead", "IsDBCSLeadByte"};

TEST(LeadByteSites, TheTableIsReadOnlyByTheOneQuestionAndFilledWhereItIsMade)
{
    fs::path root(MOLVANE_SOURCE_DIR);
    std::vector<std::string> elsewhere, inReader;
    for (const char* folder : {"src", "tools"})
        for (const fs::path& file : wt::source_scan::SourcesBelow(root / folder)) {
            std::string name = (fs::path(folder) / file).generic_string();
            std::string code = wt::source_scan::CodeOnly(wt::source_scan::Read(root / folder / file));
            for (const std::string& read : wt::source_scan::CallsIn(name, code, TableReads))
                (TableFiles.count(name) ? inReader : elsewhere).push_back(read);
        }
    EXPECT_TRUE(elsewhere.empty()) << "lead bytes asked outside IsLeadByteIn:\n"
                                   << wt::source_scan::Listed(elsewhere);
    // The scan sees the one question itself, so a scan that reads nothing
    // cannot pass for a clean one.
    EXPECT_FALSE(inReader.empty());
}

}  // namespace
