// The running Windows is asked in one place: no source file under src/ but
// src/support/platform.cpp asks the system its version, and every choice by
// family asks NtFamily(). NtMajorVersion() outside the platform layer is
// only compared with a version from which a choice changes ("2000 on"),
// never read as the family's truth value.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "native/wt/source_scan.h"

namespace {

namespace fs = std::filesystem;
using wt::source_scan::CallsIn;
using wt::source_scan::CodeOnly;

const char PlatformFile[] = "support/platform.cpp";

// The calls and names that read the version from the system.
const char* const VersionCalls[] = {"GetVersion",   "RtlGetVersion",    "VerifyVersionInfo", "OSVERSIONINFO",
                                    "dwPlatformId", "VER_PLATFORM_",    "IsWindowsXPOrGreater",
                                    "IsWindowsVersionOrGreater",        "GetProductInfo"};

// The uses of NtMajorVersion() in code that are not a comparison with a
// version number of 1 or more: as a truth value, against 0, or its value
// passed on.
std::vector<std::string> FamilyAskedByVersion(const std::string& name, const std::string& code)
{
    std::vector<std::string> found;
    static const std::regex use(R"(\bNtMajorVersion\s*\(\s*\))");
    static const std::regex compared(R"(^\s*(>=|>|<|<=)\s*([0-9]+)u?\b)");
    for (std::sregex_iterator it(code.begin(), code.end(), use), end; it != end; ++it) {
        size_t behind = it->position() + it->length();
        std::smatch m;
        std::string rest = code.substr(behind, 16);
        bool versionCompared = std::regex_search(rest, m, compared) && std::stoul(m[2]) > 0;
        if (versionCompared)
            continue;
        size_t line = 1 + std::count(code.begin(), code.begin() + it->position(), '\n');
        found.push_back(name + ":" + std::to_string(line) + " NtMajorVersion()" + rest.substr(0, rest.find('\n')));
    }
    return found;
}

TEST(VersionQuerySites, OnlyThePlatformLayerAsksTheSystemAndTheFamilyIsAskedOneWay)
{
    fs::path src = fs::path(MOLVANE_SOURCE_DIR) / "src";
    std::vector<std::string> calls, byVersion, inPlatform;
    size_t files = 0;
    for (const fs::path& file : wt::source_scan::SourcesBelow(src)) {
        ++files;
        std::string name = file.generic_string();
        std::string code = CodeOnly(wt::source_scan::Read(src / file));
        std::vector<std::string>& into = name == PlatformFile ? inPlatform : calls;
        for (const std::string& call : CallsIn(name, code, VersionCalls))
            into.push_back(call);
        if (name.rfind("support/platform.", 0) != 0)
            for (const std::string& use : FamilyAskedByVersion(name, code))
                byVersion.push_back(use);
    }
    EXPECT_GT(files, 50u);
    EXPECT_TRUE(calls.empty()) << "the version asked of the system outside " << PlatformFile << ":\n"
                               << wt::source_scan::Listed(calls);
    EXPECT_TRUE(byVersion.empty()) << "the family asked through NtMajorVersion() instead of NtFamily():\n"
                                   << wt::source_scan::Listed(byVersion);
    // The scan sees the platform layer's own query, so a scan that sees
    // nothing cannot pass for a clean one.
    EXPECT_GE(inPlatform.size(), 2u);
}

// The scan itself: each way of asking the family other than NtFamily() is
// found, a comparison with a version is not.
TEST(VersionQuerySites, ScanTellsTheFamilyAskedByVersionFromAVersionCompared)
{
    const struct {
        const char* code;
        size_t versionCalls;
        size_t familyByVersion;
    } cases[] = {
        {"if (NtFamily()) f();", 0, 0},
        {"return NtMajorVersion() >= 5 ? a : b;", 0, 0},
        {"bool x = NtMajorVersion() > 4;", 0, 0},
        {"if (NtMajorVersion()) f();", 0, 1},
        {"bool nt = NtMajorVersion() != 0;", 0, 1},
        {"if (NtMajorVersion() == 0) f();", 0, 1},
        {"g(NtMajorVersion(), 1);", 0, 1},
        {"bool x = NtMajorVersion() >= 0;", 0, 1},
        {"OSVERSIONINFOA v; GetVersionExA(&v);", 2, 0},
        {"if (v.dwPlatformId == VER_PLATFORM_WIN32_NT) f();", 2, 0},
        {"DWORD v = GetVersion();", 1, 0},
        {"// GetVersionExA(&v); NtMajorVersion() != 0\nint y;", 0, 0},
        {"const char* s = \"GetVersionExA NtMajorVersion()\";", 0, 0},
    };
    for (const auto& c : cases) {
        std::string code = CodeOnly(c.code);
        EXPECT_EQ(c.versionCalls, CallsIn("t", code, VersionCalls).size()) << c.code;
        EXPECT_EQ(c.familyByVersion, FamilyAskedByVersion("t", code).size()) << c.code;
    }
}

}  // namespace
