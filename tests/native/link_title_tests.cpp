#include <gtest/gtest.h>

#include "integration/link_title.h"
#include "native/wt/lead_bytes.h"

namespace {

struct TitleCase {
    const char* title;
    bool usable;
};

// Code page 936 bytes: "帮助" is B0 EF D6 FA; "\x95\x5C" and "\x95\x7C" are
// characters whose trail bytes are the backslash and the bar.
const TitleCase Cases[] = {
    {"Molvane", true},
    {"Molvane \xB0\xEF\xD6\xFA", true},
    {"\x95\x5C", true},
    {"a\x95\x7C" "b", true},
    {"Readme.1st", true},
    {"Console.", true},
    {"Cons", true},
    {"COM0", true},
    {"NULL", true},
    {"", false},
    {"..", false},
    {"..\\..\\Startup\\Evil", false},
    {"a..b", true},
    {"Help...", true},
    {"Read me..txt", true},
    {"...", true},
    {".", true},
    {"a\\b", false},
    {"c:x", false},
    {"sub\\name", false},
    {"sub/name", false},
    {"C:name", false},
    {"C:\\Windows\\evil", false},
    {"\\\\server\\share\\x", false},
    {"a*b", false},
    {"a?b", false},
    {"a\"b", false},
    {"a<b", false},
    {"a>b", false},
    {"a|b", false},
    {"tab\there", false},
    {"line\nbreak", false},
    {"con", false},
    {"CON", false},
    {"Nul.txt", false},
    {"aux .doc", false},
    {"prn", false},
    {"com1", false},
    {"LPT9", false},
    {"cut \xB0", false},
};

TEST(IsUsableLinkTitle, CodePage936)
{
    wt::UseCodePage936();
    for (const TitleCase& c : Cases)
        EXPECT_EQ(c.usable, IsUsableLinkTitle(c.title)) << c.title;
}

// In a single-byte code page the bytes of a double-byte character are
// characters of their own, so a 0x5C byte is a backslash there.
TEST(IsUsableLinkTitle, SingleByteCodePage)
{
    wt::UseSingleByteCodePage();
    EXPECT_FALSE(IsUsableLinkTitle("\x95\x5C"));
    EXPECT_FALSE(IsUsableLinkTitle("a\x95\x7C" "b"));
    EXPECT_TRUE(IsUsableLinkTitle("cut \xB0"));
    EXPECT_TRUE(IsUsableLinkTitle("Molvane \xE9t\xE9"));
    EXPECT_FALSE(IsUsableLinkTitle("..\\x"));
}

}  // namespace
