#include <gtest/gtest.h>

#include <string>

#include "native/wt/lead_bytes.h"
#include "support/text.h"

namespace {

// "表" in code page 936 is B1 ED; "\x95\x5C" is a real double-byte character
// whose trail byte is the backslash.
const char Dbcs5C[] = "\x95\x5C";

struct NameCase {
    const char* path;
    const char* name;
};

const NameCase NameCases[] = {
    {"C:\\dir\\file.exe", "file.exe"},
    {"dir/sub\\name", "name"},
    {"C:\\dir\\", ""},
    {"dir/", ""},
    {"C:name", "name"},
    {"C:", ""},
    {"name", "name"},
    {"", ""},
};

class NameInPathTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { GetParam() ? wt::UseCodePage936() : wt::UseSingleByteCodePage(); }
};

TEST_P(NameInPathTest, FindsTheNameComponent)
{
    for (const NameCase& c : NameCases) {
        char* name = NameInPath(c.path);
        EXPECT_STREQ(c.name, name) << c.path;
        EXPECT_GE(name, c.path);
        // For "dir/" the name is empty and points at the terminator, path + 4, so the upper bound
        // includes the end.
        EXPECT_LE(name, c.path + TextLength(c.path));
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, NameInPathTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "cp936" : "cp1252"; });

TEST(NameInPath, TrailByte5CIsNoSeparatorUnderCodePage936)
{
    wt::UseCodePage936();
    std::string path = std::string("C:\\dir\\") + Dbcs5C + "x.txt";
    EXPECT_STREQ((std::string(Dbcs5C) + "x.txt").c_str(), NameInPath(path.c_str()));
    // A single-byte code page sees the 0x5C as a separator.
    wt::UseSingleByteCodePage();
    EXPECT_STREQ("x.txt", NameInPath(path.c_str()));
}

TEST(NameInPath, LeadByteBeforeColonIsNoDrive)
{
    wt::UseCodePage936();
    // B1 3A is one double-byte character, so its trail byte is no drive colon.
    EXPECT_STREQ("\xB1:name", NameInPath("\xB1:name"));
}

struct AppendCase {
    const char* in;
    const char* out;
};

TEST(AppendPathSeparator, Table)
{
    const AppendCase cases[] = {
        {"", ""}, {"C:\\", "C:\\"}, {"C:", "C:\\"}, {"C:\\dir", "C:\\dir\\"}, {"a/", "a/\\"},
    };
    for (bool dbcs : {true, false}) {
        dbcs ? wt::UseCodePage936() : wt::UseSingleByteCodePage();
        for (const AppendCase& c : cases) {
            char buffer[32];
            CopyText(buffer, sizeof buffer, c.in);
            AppendPathSeparator(buffer);
            EXPECT_STREQ(c.out, buffer) << c.in << (dbcs ? " cp936" : " cp1252");
        }
    }
}

TEST(AppendPathSeparator, AfterTrailByte5CUnderCodePage936)
{
    wt::UseCodePage936();
    char buffer[32] = "C:\\";
    AppendText(buffer, sizeof buffer, Dbcs5C);
    AppendPathSeparator(buffer);
    EXPECT_EQ(std::string("C:\\") + Dbcs5C + "\\", buffer);
    wt::UseSingleByteCodePage();
    char single[32] = "C:\\";
    AppendText(single, sizeof single, Dbcs5C);
    AppendPathSeparator(single);
    EXPECT_EQ(std::string("C:\\") + Dbcs5C, single);
}

TEST(TrimTrailingSpace, Table)
{
    const AppendCase cases[] = {
        {"word \t\r\n", "word"}, {" \t\r\n ", ""}, {" word", " word"}, {"", ""}, {"a\vb\f", "a\vb\f"},
    };
    for (const AppendCase& c : cases) {
        char buffer[32];
        CopyText(buffer, sizeof buffer, c.in);
        EXPECT_STREQ(c.out, TrimTrailingSpace(buffer));
    }
}

TEST(LastChar, Table)
{
    wt::UseCodePage936();
    const char* empty = "";
    EXPECT_EQ(empty, LastChar(empty));
    const char* ascii = "abc";
    EXPECT_EQ(ascii + 2, LastChar(ascii));
    std::string dbcs = std::string("a") + Dbcs5C;
    EXPECT_EQ(dbcs.c_str() + 1, LastChar(dbcs.c_str()));
    wt::UseSingleByteCodePage();
    EXPECT_EQ(dbcs.c_str() + 2, LastChar(dbcs.c_str()));
}

TEST(LastChar, LeadByteBeforeTerminatorDoesNotStepPastTheEnd)
{
    wt::UseCodePage936();
    const char truncated[] = "ab\x95";
    EXPECT_EQ(truncated + 2, LastChar(truncated));
    EXPECT_EQ(truncated + 3, NextChar(truncated + 2));
    EXPECT_STREQ("ab\x95", NameInPath(truncated));
}

// The step follows the code page it is given, whatever the process's own is:
// the removal script steps through OEM texts in a program whose ANSI code
// page may be another.
TEST(NextCharIn, StepsByTheGivenCodePage)
{
    LeadByteTable only95{};
    only95.multiByte = 1;
    only95.isLead[0x95] = 1;
    LeadByteTable single{};
    const struct {
        const LeadByteTable* codePage;
        const char* text;
        size_t step;
    } cases[] = {
        {&only95, "\x95\x5C", 2}, {&only95, "\xB1\xED", 1}, {&only95, "a", 1},
        {&only95, "\x95", 1},  // before the terminator
        {&single, "\x95\x5C", 1},
    };
    wt::UseCodePage936();
    for (const auto& c : cases) {
        EXPECT_EQ(c.text + c.step, NextCharIn(*c.codePage, c.text)) << (c.codePage == &single) << " " << c.text;
        EXPECT_EQ(NextCharIn(LeadBytes(), c.text), NextChar(c.text)) << c.text;
    }
}

// "表a" then the character whose trail byte is 0x5C, then "b": cut at every
// limit, a cut never ends between a lead byte and its trail byte.
TEST(CharBoundaryWithin, CutAtEveryPosition)
{
    const std::string text = std::string("\xB1\xED" "a") + Dbcs5C + "b";
    const size_t dbcsBoundary[] = {0, 0, 2, 3, 3, 5, 6, 6};
    for (size_t limit = 0; limit <= text.size() + 1; ++limit) {
        wt::UseCodePage936();
        EXPECT_EQ(dbcsBoundary[limit], CharBoundaryWithin(text.data(), text.size(), limit)) << limit;
        wt::UseSingleByteCodePage();
        EXPECT_EQ(limit < text.size() ? limit : text.size(), CharBoundaryWithin(text.data(), text.size(), limit))
            << limit;
    }
    // A lead byte that ends the range is a character of its own.
    wt::UseCodePage936();
    EXPECT_EQ(2u, CharBoundaryWithin("a\xB1", 2, 2));
    EXPECT_EQ(1u, CharBoundaryWithin("a\xB1", 2, 1));
}

TEST(DropSplitCharacter, RemovesOnlyALoneLeadByteAtTheEnd)
{
    const AppendCase cases[] = {
        {"ab\xB1", "ab"}, {"ab\xB1\xED", "ab\xB1\xED"}, {"\x95\x5C", "\x95\x5C"}, {"\xB1", ""}, {"", ""}, {"abc", "abc"},
        {"\xB1\xED\xB1", "\xB1\xED"},
    };
    for (const AppendCase& c : cases) {
        wt::UseCodePage936();
        char buffer[32];
        CopyText(buffer, sizeof buffer, c.in);
        DropSplitCharacter(buffer);
        EXPECT_STREQ(c.out, buffer) << c.in;
        wt::UseSingleByteCodePage();
        CopyText(buffer, sizeof buffer, c.in);
        DropSplitCharacter(buffer);
        EXPECT_STREQ(c.in, buffer) << c.in;
    }
}

TEST(BoundedText, RefusesInsteadOfTruncating)
{
    // Eight bytes hold seven characters and the terminator: 3 + 5 is one too many, 3 + 4 fits
    // exactly, and a refusal leaves the old text whole.
    char buffer[8] = "abc";
    EXPECT_FALSE(AppendText(buffer, sizeof buffer, "defgh"));
    EXPECT_STREQ("abc", buffer);
    EXPECT_TRUE(AppendText(buffer, sizeof buffer, "defg"));
    EXPECT_STREQ("abcdefg", buffer);
    EXPECT_FALSE(CopyText(buffer, sizeof buffer, "12345678"));
    EXPECT_STREQ("abcdefg", buffer);

    char path[12] = "C:\\a\\b.exe";
    EXPECT_FALSE(ReplaceNameInPath(path, sizeof path, "long.name"));
    EXPECT_STREQ("C:\\a\\b.exe", path);
    EXPECT_TRUE(ReplaceNameInPath(path, sizeof path, "x.dll"));
    EXPECT_STREQ("C:\\a\\x.dll", path);

    char joined[8];
    EXPECT_TRUE(JoinPath(joined, sizeof joined, "C:", "ab"));
    EXPECT_STREQ("C:\\ab", joined);
    EXPECT_FALSE(JoinPath(joined, sizeof joined, "C:\\dir", "x"));
}

TEST(AsciiCompare, IgnoresOnlyAsciiCase)
{
    EXPECT_TRUE(AsciiEqualNoCase("Molvane.ZIP", "molvane.zip"));
    EXPECT_FALSE(AsciiEqualNoCase("Molvane", "Molvane.ZIP"));
    // These bytes differ by 0x20 just as the two cases of an ASCII letter do, but they must not
    // fold.
    EXPECT_FALSE(AsciiEqualNoCase("\xC1", "\xE1"));
    EXPECT_TRUE(AsciiStartsWithNoCase("/SETUPX", "/setup"));
    EXPECT_FALSE(AsciiStartsWithNoCase("/set", "/setup"));
}

}  // namespace
