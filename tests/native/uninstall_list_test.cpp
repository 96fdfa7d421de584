/*
 * Checks how an uninstall list turns into paths: the folder is taken from the executable's path,
 * the list's bytes are cut into entries, and an entry is joined to the folder or refused. The list
 * is fed from memory in chunks of different sizes, since the entries must not depend on where a
 * read ends. The fixture selects code page 936 before each test, because the lead-byte table is
 * shared and a byte with the backslash's value may be a trail byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/lead_bytes.h"
#include "support/platform.h"
#include "uninstall/uninstall_list.h"

namespace {

class UninstallList : public ::testing::Test {
protected:
    void SetUp() override { UseCodePage936(); }
};

TEST_F(UninstallList, InstallationFolderOfTheExecutable)
{
    // A drive root keeps its backslash, as "C:" alone would mean the current folder on that drive.
    // An empty folder is still a success, unlike null, which stands for a path without any
    // separator.
    const struct {
        const char* exe;
        const char* folder;  // null: no folder
    } cases[] = {
        {"C:\\Program Files\\Molvane\\Uninstall.exe", "C:\\Program Files\\Molvane"},
        {"C:\\Uninstall.exe", "C:\\"},
        {"\\Uninstall.exe", ""},
        {"\\\\server\\share\\Uninstall.exe", "\\\\server\\share"},
        // The trail byte 0x5C of a double-byte character is no separator.
        {"C:\\a\\\x95\x5CUninstall.exe", "C:\\a"},
        {"C:\\a\x95\x5C", "C:\\"},
        {"Uninstall.exe", nullptr},
        {"C:Uninstall.exe", nullptr},
        {"", nullptr},
    };
    for (auto& c : cases) {
        char folder[PathCapacity] = "unchanged";
        bool ok = InstallationFolderOf(c.exe, folder, sizeof folder);
        EXPECT_EQ(c.folder != nullptr, ok) << c.exe;
        if (c.folder)
            EXPECT_STREQ(c.folder, folder) << c.exe;
    }
    // "C:\abc" takes 6 characters and a terminator, which just fits; one letter more is refused.
    char small[7];
    EXPECT_FALSE(InstallationFolderOf("C:\\abcd\\x.exe", small, sizeof small));
    EXPECT_TRUE(InstallationFolderOf("C:\\abc\\x.exe", small, sizeof small));
    EXPECT_STREQ("C:\\abc", small);
}

TEST_F(UninstallList, EntriesInsideTheFolderAreJoined)
{
    // Entries are joined as written, with no tidying of "." or doubled separators. Leading or
    // trailing dots are accepted in a name that has other characters, as in "..d".
    const char* kept[] = {
        "file.txt", "sub\\file.txt", "sub", " leading blank.txt", ".\\file.txt", "a.b\\.c\\..d", "x..",
        "\xB2\xE2\xCA\xD4\\\x95\x5C.txt", "sub/file.txt", "a\\\\b",
    };
    for (const char* entry : kept) {
        char path[PathCapacity];
        ASSERT_TRUE(ListEntryPath(path, sizeof path, "C:\\inst\\", entry)) << entry;
        EXPECT_EQ(std::string("C:\\inst\\") + entry, path);
    }
    char root[PathCapacity];
    ASSERT_TRUE(ListEntryPath(root, sizeof root, "D:\\", "file.txt"));
    EXPECT_STREQ("D:\\file.txt", root);
}

TEST_F(UninstallList, EntriesThatCouldLeaveTheFolderAreSkipped)
{
    // Even "sub\..", which leads back to the folder itself, is refused. So are names made up of
    // dots and blanks such as ". .", since Windows drops those at a name's end.
    const char* hostile[] = {
        "C:\\victim.txt", "C:victim", "\\victim.txt", "/victim.txt", "\\\\server\\share\\victim", "..\\..\\victim.txt",
        "..",             "sub\\..\\..\\victim", "sub/../../victim", "sub\\..", "...\\victim", ". .\\victim",
        ".. \\victim",    "file.txt:stream",      "\\\\?\\C:\\victim",
    };
    for (const char* entry : hostile) {
        char path[PathCapacity] = "unchanged";
        EXPECT_FALSE(ListEntryPath(path, sizeof path, "C:\\inst\\", entry)) << entry;
        EXPECT_STREQ("", path) << entry;
    }
}

TEST_F(UninstallList, JoinedPathThatDoesNotFitIsSkipped)
{
    std::string folder = "C:\\inst\\";
    std::string fits(PathCapacity - 1 - folder.size(), 'a');
    char path[PathCapacity];
    ASSERT_TRUE(ListEntryPath(path, sizeof path, folder.c_str(), fits.c_str()));
    EXPECT_EQ(folder + fits, path);
    std::string over = fits + "b";
    EXPECT_FALSE(ListEntryPath(path, sizeof path, folder.c_str(), over.c_str()));
    EXPECT_STREQ("", path);
}

struct Memory {
    std::string bytes;
    size_t at = 0;
    size_t chunk;
};

// Gives at most chunk bytes a call and 0 once the bytes run out; at never passes the size, so the
// subtraction cannot wrap.
size_t ReadMemory(void* context, char* buffer, size_t capacity)
{
    Memory* m = (Memory*)context;
    size_t n = std::min({capacity, m->chunk, m->bytes.size() - m->at});
    m->bytes.copy(buffer, n, m->at);
    m->at += n;
    return n;
}

std::vector<std::string> Entries(const std::string& bytes, size_t chunk)
{
    Memory m{bytes, 0, chunk};
    ListReader reader;
    StartListReader(reader, ReadMemory, &m);
    std::vector<std::string> out;
    char line[ListLineCapacity];
    while (NextListEntry(reader, line))
        out.push_back(line);
    return out;
}

TEST_F(UninstallList, LinesAreTrimmedAndBlankOnesSkipped)
{
    std::string list = "a.txt\r\nb.txt  \t\r\n\r\n   \r\n\t\n c.txt\nsub\\d.txt\r\r\n\nlast.txt";
    std::vector<std::string> want = {"a.txt", "b.txt", " c.txt", "sub\\d.txt", "last.txt"};
    for (size_t chunk : {(size_t)1, (size_t)3, (size_t)512})
        EXPECT_EQ(want, Entries(list, chunk)) << chunk;
    EXPECT_TRUE(Entries("", 512).empty());
    EXPECT_TRUE(Entries("\r\n\n \n", 512).empty());
}

// Long entries shown by their length, so a failure stays readable.
std::vector<std::string> Short(const std::vector<std::string>& entries)
{
    std::vector<std::string> out;
    for (const std::string& e : entries)
        out.push_back(e.size() > 40 ? e.substr(0, 3) + "...(" + std::to_string(e.size()) + ")" : e);
    return out;
}

TEST_F(UninstallList, OverlongLinesAndNulBytesAreSkippedWhole)
{
    std::string longest(ListLineCapacity - 1, 'n');
    std::string damaged = "bad?name.txt\n";
    // Set afterwards, since a literal with a NUL inside would end there on its way into
    // std::string. The line must not come out as "bad".
    damaged[3] = '\0';
    std::string list = longest + "\r\n" +                       // 2047 bytes: an entry
                       longest + "x\r\n" +                      // 2048: skipped, no remnant "x"
                       longest + std::string(3000, 'y') + "\n" + // much longer: skipped whole
                       longest + "   \t\r\n" +                  // trailing blanks beyond the buffer: kept
                       damaged + "ok.txt";
    std::vector<std::string> want = {longest, longest, "ok.txt"};
    for (size_t chunk : {(size_t)7, (size_t)512})
        EXPECT_EQ(Short(want), Short(Entries(list, chunk))) << chunk;
}

}  // namespace
