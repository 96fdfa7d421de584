/*
 * Pins how FillTemplate puts an argument into a pattern: the first %s is replaced, later ones and
 * other percent signs stay as written, and a result too long for the buffer is refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/message_template.h"

namespace {

TEST(FillTemplate, OnlyTheFirstPercentSIsFilled)
{
    struct Case {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"delete %s", "delete C:\\x"},
        {"%s %s %n", "C:\\x %s %n"},
        {"100%% %d %s", "100%% %d C:\\x"},
        {"no placeholder", "no placeholder"},
        {"%", "%"},
        {"tail %", "tail %"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char out[64];
        EXPECT_TRUE(FillTemplate(out, sizeof out, c.pattern, "C:\\x"));
        EXPECT_STREQ(c.expected, out) << c.pattern;
    }
}

TEST(FillTemplate, RefusesWhatDoesNotFit)
{
    char out[8];
    EXPECT_TRUE(FillTemplate(out, sizeof out, "a%sb", "12345"));
    EXPECT_STREQ("a12345b", out);
    // The result needs nine bytes with its terminator, one more than the buffer has; the accepted
    // call above fills all eight.
    EXPECT_FALSE(FillTemplate(out, sizeof out, "a%sbc", "12345"));
    EXPECT_STREQ("", out);
    std::string longPath(2000, 'p');
    char big[64];
    EXPECT_FALSE(FillTemplate(big, sizeof big, "%s", longPath.c_str()));
}

}  // namespace
