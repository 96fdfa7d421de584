// Every deletion of the program goes through its one guard: no source file
// under src/ but src/support/guarded_deletion.cpp names a call that deletes
// a file or folder. Comments and string literals do not count.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "native/wt/source_scan.h"

namespace {

namespace fs = std::filesystem;
using wt::source_scan::CallsIn;
using wt::source_scan::CodeOnly;

const char GuardFile[] = "support/guarded_deletion.cpp";

// The calls that delete, or that can: renames that replace a file, and
// handles that take their file with them.
const char* const DeletingCalls[] = {
    "DeleteFile",       "RemoveDirectory",           "SHFileOperation", "FO_DELETE",
    "MoveFileEx",       "MoveFileWithProgress",      "ReplaceFile",     "MOVEFILE_",
    "FileDisposition",  "SetFileInformationByHandle", "DELETE_ON_CLOSE", "NtSetInformationFile",
    "ZwSetInformationFile", "unlink",                "rmdir",           "remove",
    "SHCreateItemFromParsingName", "IFileOperation", "DeleteFileTransacted"};

TEST(DeletionSites, OnlyTheGuardDeletes)
{
    fs::path src = fs::path(MOLVANE_SOURCE_DIR) / "src";
    std::vector<std::string> outside, inGuard;
    size_t files = 0;
    for (const fs::path& file : wt::source_scan::SourcesBelow(src)) {
        ++files;
        std::string name = file.generic_string();
        std::vector<std::string>& into = name == GuardFile ? inGuard : outside;
        for (const std::string& call : CallsIn(name, CodeOnly(wt::source_scan::Read(src / file)), DeletingCalls))
            into.push_back(call);
    }
    EXPECT_GT(files, 50u);
    EXPECT_TRUE(outside.empty()) << "deletion calls outside " << GuardFile << ":\n" << wt::source_scan::Listed(outside);
    // The scan sees the guard's own calls, so a scan that sees nothing
    // cannot pass for a clean one.
    EXPECT_GE(inGuard.size(), 3u);
}

// The scan itself: calls in code are found, the same words in comments,
// strings and longer names are not.
TEST(DeletionSites, ScanFindsCallsAndSkipsCommentsStringsAndOtherNames)
{
    const struct {
        const char* code;
        size_t calls;
    } cases[] = {
        {"DeleteFileA(path);", 1},
        {"ok = ::RemoveDirectoryW(p) && _unlink(q);", 2},
        {"// DeleteFileA(path);\nint x;", 0},
        {"/* SHFileOperationA */ int y;", 0},
        {"const char* s = \"DeleteFileA\\\" RemoveDirectoryA\";", 0},
        {"char c = '\"'; DeleteFileA(p);", 1},
        {"RemoveLink(base, handle); removed = true; unlinked();", 0},
        {"op.wFunc = FO_DELETE;", 1},
        {"remove(name);", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.calls, CallsIn("t", CodeOnly(c.code), DeletingCalls).size()) << c.code;
}

}  // namespace
