#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/wt/lead_bytes.h"
#include "support/platform.h"
#include "uninstall/uninstall_list.h"

namespace {

class UninstallList : public ::testing::Test {
protected:
    void SetUp() override { wt::UseCodePage936(); }
};

TEST_F(UninstallList, InstallationFolderOfTheExecutable)
{
    // In "C:\a\" followed by the double-byte character the cut falls at index 4 and the trail byte
    // stays in the name. In "C:\a" followed by it the cut falls at index 2, a drive root, whose
    // backslash is kept.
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
    char small[7];
    EXPECT_FALSE(InstallationFolderOf("C:\\abcd\\x.exe", small, sizeof small));
    EXPECT_TRUE(InstallationFolderOf("C:\\abc\\x.exe", small, sizeof small));
    EXPECT_STREQ("C:\\abc", small);
}

TEST_F(UninstallList, EntriesInsideTheFolderAreJoined)
{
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
    // A drive letter or a leading separator makes Windows ignore the folder or part of it, a colon
    // later on names a stream of a file, and ".." climbs out. Names of dots and blanks count like
    // "..", as Windows drops both at a name's end.
    const char* hostile[] = {
        "C:\\victim.txt", "C:victim", "\\victim.txt", "/victim.txt", "\\\\server\\share\\victim", "..\\..\\victim.txt",
        "..",             "sub\\..\\..\\victim", "sub/../../victim", "sub\\..", "...\\victim", ". .\\victim",
        ".. \\victim",    "file.txt:stream",      "\\\\?\\C:\\victim",
    };
    for (const char* entry : hostile) {
        char path[PathCapacity] = "unchanged";
        EXPECT_FALSE(ListEntryPath(path, sizeof path, "C:\\inst\\", entry)) << entry;
        // A refused entry empties the buffer instead of leaving old text, so a caller that
        // overlooks the result does not act on an earlier path.
        EXPECT_STREQ("", path) << entry;
    }
}

TEST_F(UninstallList, JoinedPathThatDoesNotFitIsSkipped)
{
    std::string folder = "C:\\inst\\";
    // Folder and name together make PathCapacity - 1 characters, leaving one byte for the
    // terminator; one more letter is refused.
    std::string fits(PathCapacity - 1 - folder.size(), 'a');
    char path[PathCapacity];
    ASSERT_TRUE(ListEntryPath(path, sizeof path, folder.c_str(), fits.c_str()));
    EXPECT_EQ(folder + fits, path);
    std::string over = fits + "b";
    EXPECT_FALSE(ListEntryPath(path, sizeof path, folder.c_str(), over.c_str()));
    EXPECT_STREQ("", path);
}

// The names an entry passes on its way down, each as the part of the entry
// that leads to it with the name itself in brackets; "!" marks an ambiguous
// one, "=" the entry's own name.
std::string Steps(const char* entry)
{
    std::string out;
    EntryStep step;
    // Each call starts where the last name ended, and NextEntryStep passes over separators and "."
    // itself: in "a\b\c.txt" the names run from 0 to 1, 2 to 3 and 4 to 9, ends excluded.
    for (size_t from = 0; NextEntryStep(entry, from, step); from = step.end) {
        if (!out.empty())
            out += " | ";
        out += std::string(entry, step.begin) + "[" + std::string(entry + step.begin, step.end - step.begin) + "]";
        if (step.ambiguous)
            out += "!";
        if (step.last)
            out += "=";
    }
    return out;
}

TEST_F(UninstallList, EntryWayIsWalkedNameByName)
{
    // A step is the last one when only separators or "." follow, so "sub\." has the single name
    // "sub"; an entry without a real name gives no step at all.
    const struct {
        const char* entry;
        const char* steps;
    } cases[] = {
        {"file.txt", "[file.txt]="},
        {"a\\b\\c.txt", "[a] | a\\[b] | a\\b\\[c.txt]="},
        {"a/b\\c", "[a] | a/[b] | a/b\\[c]="},
        // Empty names and "." lead nowhere new.
        {"a\\\\b", "[a] | a\\\\[b]="},
        {".\\a\\.\\b", ".\\[a] | .\\a\\.\\[b]="},
        {"sub\\", "[sub]="},
        {"sub\\.", "[sub]="},
        {".", ""},
        {".\\", ""},
        {"", ""},
        // A folder name ending in a blank or a dot is not what Windows
        // finds when asked about it alone.
        {"a \\b.txt", "[a ]! | a \\[b.txt]="},
        {"a.\\b.txt", "[a.]! | a.\\[b.txt]="},
        {"x..", "[x..]!="},
        {" lead\\b", "[ lead] |  lead\\[b]="},
        // The trail byte 0x5C of a double-byte character is no separator,
        // and a trail byte is never taken for a blank.
        {"\x95\x5C\\b", "[\x95\x5C] | \x95\x5C\\[b]="},
        {"\xB2\xE2\xCA\xD4", "[\xB2\xE2\xCA\xD4]="},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.steps, Steps(c.entry)) << c.entry;
}

TEST_F(UninstallList, WhereARealPathLies)
{
    // A match counts only if the path ends there or a separator follows: "inst2" shares the
    // letters of "inst" yet lies outside. A final backslash on either side makes no difference.
    const struct {
        const char* path;
        const char* folder;
        PathPlace place;
    } cases[] = {
        {"\\\\?\\C:\\inst", "\\\\?\\C:\\inst", PathSame},
        {"\\\\?\\C:\\INST\\", "\\\\?\\c:\\inst", PathSame},
        {"\\\\?\\C:\\inst", "\\\\?\\C:\\inst\\", PathSame},
        {"\\\\?\\C:\\inst\\sub", "\\\\?\\C:\\Inst", PathBelow},
        {"\\\\?\\C:\\inst\\a\\b", "\\\\?\\C:\\inst\\", PathBelow},
        {"\\\\?\\C:\\inst2", "\\\\?\\C:\\inst", PathOutside},
        {"\\\\?\\C:\\ins", "\\\\?\\C:\\inst", PathOutside},
        {"\\\\?\\C:\\tgt", "\\\\?\\C:\\inst", PathOutside},
        {"\\\\?\\Z:\\tmp\\host", "\\\\?\\C:\\inst", PathOutside},
        // A drive's root, whose real path keeps its backslash.
        {"\\\\?\\C:", "\\\\?\\C:\\", PathSame},
        {"\\\\?\\C:\\file.txt", "\\\\?\\C:\\", PathBelow},
        {"\\\\?\\D:\\file.txt", "\\\\?\\C:\\", PathOutside},
        {"\\\\?\\UNC\\server\\share\\inst\\x", "\\\\?\\UNC\\Server\\share\\inst", PathBelow},
        // Only ASCII letters fold: of a double-byte character both bytes
        // must agree, even a trail byte that looks like a letter or a
        // backslash.
        {"C:\\\xB0\x41\\x", "C:\\\xB0\x41", PathBelow},
        {"C:\\\xB0\x61", "C:\\\xB0\x41", PathOutside},
        {"C:\\\x95\x5C", "C:\\\x95", PathOutside},
        {"C:\\\x95\x5Cx", "C:\\\x95\x5C", PathOutside},
        {"C:\\\x95\x5C\\x", "C:\\\x95\x5C", PathBelow},
        {"C:\\\xC4", "C:\\\xE4", PathOutside},
        // Names compare alike.
        {"File.TXT", "file.txt", PathSame},
        {"file.txt", "file.txt.", PathOutside},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.place, PlaceOfPath(c.path, c.folder)) << c.path << " in " << c.folder;
}

TEST(UninstallListSingleByte, LettersBeyondAsciiCompareExactly)
{
    wt::UseSingleByteCodePage();
    EXPECT_EQ(PathBelow, PlaceOfPath("C:\\\xB0\x41\\x", "C:\\\xB0\x61"));
    EXPECT_EQ(PathOutside, PlaceOfPath("C:\\\xC4", "C:\\\xE4"));
    EXPECT_EQ(PathSame, PlaceOfPath("C:\\\x95\x5C", "C:\\\x95"));
    EXPECT_EQ(PathBelow, PlaceOfPath("C:\\\x95\\x", "C:\\\x95"));
}

// Read from a copy of just the list's size, so that the sanitizers catch a
// read past its end.
std::vector<std::string> Entries(const std::string& bytes)
{
    std::vector<char> copy(bytes.begin(), bytes.end());
    ListReader reader;
    StartListReader(reader, copy.data(), copy.size());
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
    EXPECT_EQ(want, Entries(list));
    EXPECT_TRUE(Entries("").empty());
    EXPECT_TRUE(Entries("\r\n\n \n").empty());
}

// Lists saved with carriage returns alone, or with both line ends in
// either order, give the same entries.
TEST_F(UninstallList, ACarriageReturnAloneEndsALine)
{
    std::vector<std::string> want = {"a.txt", "sub\\b.txt", "c d.txt"};
    for (const char* list : {"a.txt\rsub\\b.txt\rc d.txt\r", "a.txt\r\nsub\\b.txt\n\rc d.txt",
                             "a.txt\n\rsub\\b.txt \r\r\rc d.txt"})
        EXPECT_EQ(want, Entries(list)) << list;
}

TEST_F(UninstallList, ByteOrderMarkAtTheStartIsSkipped)
{
    const struct {
        const char* list;
        std::vector<std::string> want;
    } cases[] = {
        {"\xEF\xBB\xBF" "first.txt\r\nsecond.txt", {"first.txt", "second.txt"}},
        {"\xEF\xBB\xBF\r\nsecond.txt", {"second.txt"}},
        {"\xEF\xBB\xBF", {}},
        // Only at the very start: elsewhere the bytes are part of a name.
        {"first.txt\n\xEF\xBB\xBF" "b", {"first.txt", "\xEF\xBB\xBF" "b"}},
        {"\xEF\xBB" "x", {"\xEF\xBB" "x"}},
        {" \xEF\xBB\xBF" "a", {" \xEF\xBB\xBF" "a"}},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.want, Entries(c.list)) << c.list;
}

// Long entries shown by their length, so a failure stays readable.
std::vector<std::string> Short(const std::vector<std::string>& entries)
{
    std::vector<std::string> out;
    for (const std::string& e : entries)
        out.push_back(e.size() > 40 ? e.substr(0, 3) + "...(" + std::to_string(e.size()) + ")" : e);
    return out;
}

// Nothing of an overlong line or of one holding a NUL byte is a name: the
// former is skipped whole, the latter comes as an empty entry in its place,
// so that the uninstall can still say that something was left.
TEST_F(UninstallList, OverlongLinesAreSkippedAndNulBytesDamageTheirLine)
{
    std::string longest(ListLineCapacity - 1, 'n');
    std::string damaged = "bad?name.txt\n";
    damaged[3] = '\0';
    std::string list = longest + "\r\n" +                       // 2047 bytes: an entry
                       longest + "x\r\n" +                      // 2048: skipped, no remnant "x"
                       longest + std::string(3000, 'y') + "\n" + // much longer: skipped whole
                       longest + "   \t\r\n" +                  // trailing blanks beyond the buffer: kept
                       damaged + "ok.txt";
    std::vector<std::string> want = {longest, longest, "", "ok.txt"};
    EXPECT_EQ(Short(want), Short(Entries(list)));
}

// Each entry with the offset of its line; a reader started at one of those
// offsets goes on exactly as the first one did from there.
TEST_F(UninstallList, EntriesKnowWhereTheirLinesBegin)
{
    std::string list = "a.txt\r\n\r\n  \t\nb.txt  \n" + std::string(ListLineCapacity + 5, 'z') + "\nsub\\c\r\nlast";
    const std::vector<std::pair<std::string, size_t>> want = {
        {"a.txt", 0}, {"b.txt", 13}, {"sub\\c", 21 + ListLineCapacity + 6}, {"last", 21 + ListLineCapacity + 6 + 7}};
    ListReader reader;
    StartListReader(reader, list.data(), list.size());
    std::vector<std::pair<std::string, size_t>> got;
    char line[ListLineCapacity];
    while (NextListEntry(reader, line))
        got.push_back({line, reader.lineStart});
    EXPECT_EQ(want, got);
    for (size_t i = 0; i < want.size(); ++i) {
        ListReader resumed;
        StartListReader(resumed, list.data(), list.size(), want[i].second);
        ASSERT_TRUE(NextListEntry(resumed, line));
        EXPECT_EQ(want[i], std::make_pair(std::string(line), resumed.lineStart));
    }
}

// Which entries may be names saved as UTF-8: well-formed sequences of the
// shortest form beyond ASCII; ASCII alone, a stray or missing trail byte, an
// overlong form, a surrogate and anything beyond U+10FFFF are not.
TEST_F(UninstallList, Utf8EntriesAreTheWellFormedOnesBeyondAscii)
{
    const struct {
        const char* entry;
        bool utf8;
    } cases[] = {
        {u8"说明.txt", true},
        {u8"docs\\Molvāne.txt", true},
        {"\xF0\x9F\x93\x81 a", true},        // U+1F4C1
        {"\xF4\x8F\xBF\xBF", true},          // U+10FFFF
        {"plain\\ascii.txt", false},
        {"\xCB\xB5\xC3\xF7.txt", false},     // GBK bytes of the same name
        {"\xC3", false},                      // cut off before the terminator
        {"\xC3\xA9\xA9", false},              // a stray trail byte
        {"\xC0\xAF", false},                   // overlong "/"
        {"\xE0\x80\xAF", false},              // overlong "/"
        {"\xED\xA0\x80", false},              // a surrogate
        {"\xF4\x90\x80\x80", false},          // beyond U+10FFFF
        {"\xF5\x80\x80\x80", false},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.utf8, IsUtf8BeyondAscii(c.entry)) << c.entry;
}

}  // namespace
