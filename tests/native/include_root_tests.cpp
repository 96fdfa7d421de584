// The tests' helpers have one include root, tests/, and are named from it
// ("wine/wt/…", "native/wt/…"). No folder below tests/ bears the name of a
// folder of src/: a quoted include looks first beside the including file,
// so such a folder would shadow the product's header of the same name.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "native/wt/source_scan.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> ProductFolders()
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(MOLVANE_SOURCE_DIR) / "src"))
        if (entry.is_directory())
            names.insert(entry.path().filename().string());
    return names;
}

TEST(TestIncludes, NoTestFolderIsNamedAfterAProductFolder)
{
    std::set<std::string> product = ProductFolders();
    ASSERT_TRUE(product.count("support")) << "src/ not found where the test looks";
    std::vector<std::string> clashes;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(MOLVANE_SOURCE_DIR) / "tests"))
        if (entry.is_directory() && product.count(entry.path().filename().string()))
            clashes.push_back(fs::relative(entry.path(), MOLVANE_SOURCE_DIR).generic_string());
    EXPECT_TRUE(clashes.empty()) << "test folders named like a folder of src/:\n"
                                 << wt::source_scan::Listed(clashes);
}

TEST(TestIncludes, EveryHelperIsNamedFromTheTestsRoot)
{
    fs::path tests = fs::path(MOLVANE_SOURCE_DIR) / "tests";
    std::regex include("#include \"([^\"]+)\"");
    std::vector<std::string> relative;
    size_t helpers = 0;
    for (const fs::path& file : wt::source_scan::SourcesBelow(tests)) {
        std::string text = wt::source_scan::Read(tests / file);
        for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it) {
            std::string name = (*it)[1];
            bool helper = name.rfind("wine/wt/", 0) == 0 || name.rfind("native/wt/", 0) == 0;
            helpers += helper;
            // A helper named beside its includer, or through "..", is found
            // by the includer's folder and not by the root.
            if (!helper && (fs::exists(tests / file.parent_path() / name) || name.find("..") != std::string::npos))
                relative.push_back(file.generic_string() + ": " + name);
        }
    }
    EXPECT_TRUE(relative.empty()) << "includes found beside the includer, not from tests/:\n"
                                  << wt::source_scan::Listed(relative);
    EXPECT_GT(helpers, 0u);
}

}  // namespace
