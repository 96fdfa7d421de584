// Every write of the integration into the registry goes through the
// ownership record (src/integration/ownership.h): outside the registry
// layer, the record itself and the records of the earlier layout, the
// layer's writes and deletions are called only by the functions that remove
// what a setup of the earlier layout made, where it names the installation.
// A new site writing or deleting past the record would decide by likeness
// again what is the product's.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "native/wt/source_scan.h"

namespace {

namespace fs = std::filesystem;

// Names the scan matches as prefixes: every write and deletion of the layer.
const char* const LayerChanges[] = {"WriteReg", "WriteClassDefault", "DeleteReg", "DeleteClassKey", "CopyRegValues"};

// The record, and the earlier layout's records it still reads and deletes.
const std::set<std::string> MechanismFiles = {"src/integration/ownership.cpp",
                                              "src/integration/association_backup.cpp"};

// The function a line of the code lies in: the name before the "(" of the
// nearest definition above it that begins a line.
std::string EnclosingFunction(const std::vector<std::string>& lines, size_t line)
{
    for (size_t i = line; i-- > 0;) {
        std::string l = lines[i];
        if (l.empty() || !(std::isalpha((unsigned char)l[0]) || l[0] == '_') || l.find('(') == std::string::npos)
            continue;
        // An attribute before the definition is not its name.
        if (l.rfind("__attribute__", 0) == 0 && l.find("))") != std::string::npos)
            l = l.substr(l.find("))") + 2);
        size_t end = l.find('(');
        size_t begin = end;
        while (begin > 0 && wt::source_scan::IsIdentifierChar(l[begin - 1]))
            --begin;
        return l.substr(begin, end - begin);
    }
    return "";
}

bool RemovesWhatTheEarlierLayoutMade(const std::string& function)
{
    // ApplyHandler serves the record's writes and give-backs too; its
    // deletions are those of the earlier layout's handler keys.
    return function.find("Earlier") != std::string::npos || function == "ApplyHandler";
}

TEST(OwnershipSites, EveryRegistryChangeOfTheIntegrationGoesThroughTheRecord)
{
    fs::path root(MOLVANE_SOURCE_DIR);
    std::vector<std::string> bypassing;
    size_t earlierSites = 0;
    for (const fs::path& file : wt::source_scan::SourcesBelow(root / "src")) {
        std::string name = (fs::path("src") / file).generic_string();
        if (name.rfind("src/registry/", 0) == 0 || MechanismFiles.count(name))
            continue;
        std::string code = wt::source_scan::CodeOnly(wt::source_scan::Read(root / "src" / file));
        std::vector<std::string> lines;
        std::istringstream in(code);
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        for (const std::string& call : wt::source_scan::CallsIn(name, code, LayerChanges)) {
            size_t line = std::stoul(call.substr(call.find(':') + 1));
            std::string function = EnclosingFunction(lines, line - 1);
            if (RemovesWhatTheEarlierLayoutMade(function))
                ++earlierSites;
            else
                bypassing.push_back(call + " in " + function);
        }
    }
    EXPECT_TRUE(bypassing.empty()) << "registry changes past the ownership record:\n"
                                   << wt::source_scan::Listed(bypassing);
    // The scan sees the earlier layout's removals, so a scan that reads
    // nothing cannot pass for a clean one.
    EXPECT_GT(earlierSites, 0u);
}

}  // namespace
