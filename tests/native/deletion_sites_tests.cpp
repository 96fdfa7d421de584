// Every deletion of the program goes through its one guard: no source file
// under src/ but src/support/guarded_deletion.cpp names a call that deletes
// a file or folder. Comments and string literals do not count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char GuardFile[] = "support/guarded_deletion.cpp";

// The calls that delete, or that can: renames that replace a file, and
// handles that take their file with them.
const char* const DeletingCalls[] = {
    "DeleteFile",       "RemoveDirectory",           "SHFileOperation", "FO_DELETE",
    "MoveFileEx",       "MoveFileWithProgress",      "ReplaceFile",     "MOVEFILE_",
    "FileDisposition",  "SetFileInformationByHandle", "DELETE_ON_CLOSE", "NtSetInformationFile",
    "ZwSetInformationFile", "unlink",                "rmdir",           "remove",
    "SHCreateItemFromParsingName", "IFileOperation", "DeleteFileTransacted"};

// The text with comments and string and character literals blanked out.
std::string CodeOnly(const std::string& text)
{
    std::string out = text;
    enum { Code, Line, Block, String, Char } state = Code;
    for (size_t i = 0; i < out.size(); ++i) {
        char c = out[i], next = i + 1 < out.size() ? out[i + 1] : '\0';
        switch (state) {
        case Code:
            if (c == '/' && next == '/')
                state = Line;
            else if (c == '/' && next == '*')
                state = Block;
            else if (c == '"')
                state = String;
            else if (c == '\'')
                state = Char;
            else
                continue;
            out[i] = ' ';
            break;
        case Line:
            if (c == '\n')
                state = Code;
            else
                out[i] = ' ';
            break;
        case Block:
            if (c == '*' && next == '/') {
                out[i] = out[i + 1] = ' ';
                ++i;
                state = Code;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case String:
        case Char:
            if (c == '\\') {
                out[i] = ' ';
                if (i + 1 < out.size())
                    out[++i] = ' ';
            } else if (c == (state == String ? '"' : '\'')) {
                out[i] = ' ';
                state = Code;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        }
    }
    return out;
}

bool IsIdentifierChar(char c) { return std::isalnum((unsigned char)c) || c == '_'; }

// Where a call's name begins a word of the code ("_unlink" and "DeleteFileA"
// count, "RemoveLink" does not), one "file:line name" each.
std::vector<std::string> CallsIn(const std::string& name, const std::string& code)
{
    std::vector<std::string> found;
    for (const char* call : DeletingCalls) {
        std::string word = call;
        for (size_t at = code.find(word); at != std::string::npos; at = code.find(word, at + 1)) {
            size_t begin = at;
            while (begin > 0 && code[begin - 1] == '_')
                --begin;
            if (begin > 0 && IsIdentifierChar(code[begin - 1]))
                continue;
            // A short lower-case name is a call only as itself.
            if (std::islower((unsigned char)word[0]) && at + word.size() < code.size() &&
                IsIdentifierChar(code[at + word.size()]))
                continue;
            size_t line = 1 + std::count(code.begin(), code.begin() + at, '\n');
            found.push_back(name + ":" + std::to_string(line) + " " + word);
        }
    }
    return found;
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DeletionSites, OnlyTheGuardDeletes)
{
    fs::path src = fs::path(MOLVANE_SOURCE_DIR) / "src";
    std::vector<std::string> outside, inGuard;
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c" && ext != ".inc"))
            continue;
        ++files;
        std::string name = fs::relative(entry.path(), src).generic_string();
        std::vector<std::string>& into = name == GuardFile ? inGuard : outside;
        for (const std::string& call : CallsIn(name, CodeOnly(Read(entry.path()))))
            into.push_back(call);
    }
    EXPECT_GT(files, 50u);
    std::string list;
    for (const std::string& call : outside)
        list += "  " + call + "\n";
    EXPECT_TRUE(outside.empty()) << "deletion calls outside " << GuardFile << ":\n" << list;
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
        EXPECT_EQ(c.calls, CallsIn("t", CodeOnly(c.code)).size()) << c.code;
}

}  // namespace
