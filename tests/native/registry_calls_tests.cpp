// Every registry call of the program is made in the registry layer, and
// there every call that reads, writes, lists or deletes a name or a value
// goes through REG_CALL, which takes the wide form on the NT family: a call
// made anywhere else, or in its narrow form alone, would lose the characters
// of another program's names and texts that the ANSI code page lacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "native/wt/source_scan.h"

namespace {

const std::filesystem::path Sources = std::filesystem::path(MOLVANE_SOURCE_DIR) / "src";

// The registry calls named with their width, and how often, in the file.
std::map<std::string, int> DirectCalls(const std::filesystem::path& file)
{
    std::string s = wt::source_scan::Read(file);
    static const std::regex call(R"(\b(Reg[A-Z][A-Za-z]*[AW])\s*\()");
    std::map<std::string, int> calls;
    for (auto it = std::sregex_iterator(s.begin(), s.end(), call); it != std::sregex_iterator(); ++it)
        ++calls[(*it)[1].str()];
    return calls;
}

TEST(RegistryCalls, AreMadeInTheLayerAloneInTheRegistrysWidth)
{
    const std::filesystem::path layer = Sources / "registry" / "registry.cpp";
    ASSERT_TRUE(std::filesystem::exists(layer));
    int files = 0;
    for (auto& entry : std::filesystem::recursive_directory_iterator(Sources)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h") || entry.path() == layer)
            continue;
        ++files;
        EXPECT_TRUE(DirectCalls(entry.path()).empty()) << entry.path() << " calls the registry itself";
    }
    EXPECT_GT(files, 20);
    // Within the layer, only the calls that take a key path (which the layer
    // holds in the ANSI code page), count a key's contents, or delete a value
    // by a name the program gives are made in their narrow form directly.
    std::set<std::string> direct;
    for (auto& [name, count] : DirectCalls(layer))
        direct.insert(name);
    // The lists of names by index (RegSubKeyAt, RegValueNameAt) are narrow
    // too: they give the ownership record's own names, and of another
    // program's values those a setup takes away by name, where a name the
    // narrow calls cannot give whole names no value and that one stays.
    const std::set<std::string> narrowByDesign = {"RegCreateKeyExA", "RegOpenKeyExA",  "RegQueryInfoKeyA",
                                                  "RegDeleteValueA", "RegEnumKeyExA", "RegEnumValueA"};
    EXPECT_EQ(narrowByDesign, direct);
}

}  // namespace
