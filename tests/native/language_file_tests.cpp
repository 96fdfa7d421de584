/*
 * Builds language files as byte strings and follows them through the reader: a memory source feeds
 * ReadSection, BuildIndex sorts the lines found, and TranslateText looks texts up by key. Entries
 * get their keys from the product's own TranslationKey, so they match whatever it computes; a
 * separate test pins the key bytes and one literal key. ReadSection has to come first, while the
 * index may be left out, which selects a linear scan. The dialog scale parser and the growing
 * Array are tested at the end with tables of their own.
 */
#include "lang/language_file.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <ctype.h>

#include <algorithm>

#include <string>
#include <vector>

#include "native/wt/error_tally_instance.h"
#include "native/wt/memory_source.h"
#include "native/wt/lead_bytes.h"
#include "support/crc32.h"

namespace {

// It is 14 characters long, yet the reader is content with the first 13: the rows that use
// substr(0, 13) still expect a loaded file.
const std::string Marker = "***messages***";

// The key as the product computes it, in a buffer with one byte more than KeyLength for the
// terminator.
std::string Key(TranslationKind kind, const char* context, const std::string& text)
{
    char key[KeyLength + 1];
    TranslationKey(key, kind, context, text.c_str());
    return key;
}

// One entry line as a translator writes it (escapes already in place).
std::string Entry(const std::string& text, const std::string& written, const char* eol = "\r\n")
{
    // Entries made here are of the Message kind; rows that need a dialog entry or a malformed line
    // put it together from Key. An empty eol leaves the line open for more text.
    return Key(TranslationKind::Message, nullptr, text) + "=\"" + written + "\"" + eol;
}

// Exactly n bytes, with a line feed as every 64th. It holds no asterisk, so it can push the marker
// to a chosen offset without forming one itself.
std::string Filler(size_t n)
{
    std::string s;
    while (s.size() < n)
        s += (s.size() % 64 == 63) ? '\n' : 'x';
    return s;
}

// Six bytes: B1 ED, a, 95 5C, b. The literal is split because a hex escape swallows every hex
// digit after it, and "a" and "b" are hex digits. The second character ends in 5C, the code of the
// backslash.
const std::string DoubleByteText = "\xB1\xED" "a\x95\x5C" "b";

struct Lookup {
    std::string text;
    std::string expected;  // "" with anyOf: one of anyOf
    // Size of the destination in bytes, terminator included: 16 leaves room for 15 bytes of text.
    size_t capacity = 256;
    // For a key that occurs twice, where either entry may be found. When it is not empty the test
    // reads its first two elements, so it must hold at least two.
    std::vector<std::string> anyOf = {};
    TranslationKind kind = TranslationKind::Message;
    const char* context = nullptr;
};

struct Case {
    const char* name;
    std::string bytes;
    // Expected from both ReadSection and IsLoaded. It can be true although no text is translated,
    // as in the row whose section cannot be read.
    bool loaded;
    std::vector<Lookup> lookups;
    // Handed to the memory source. The one row that sets it uses 2: its marker lies in the first
    // window, so the second read is the one for the section.
    int failingRead = 0;
};

std::vector<Case> CraftedCases()
{
    // Has no marker of its own; each row puts one in front, or leaves it out to show that the
    // entries alone are not enough.
    std::string basic = Entry("abc", "xyz") + "\r\n\r\n; a comment line\r\n" + Entry("Yes", "Ja");
    auto lineEnds = [&](const char* eol) {
        std::string s = "Header text before the marker" + std::string(eol) + Marker + eol;
        s += Entry("abc", "xyz", eol) + eol + eol + "; comment" + eol + Entry("Yes", "Ja", eol);
        return s;
    };
    // "No" has no entry, so it must come back as it went in.
    std::vector<Lookup> basicLookups = {{"abc", "xyz"}, {"Yes", "Ja"}, {"No", "No"}};
    // Longer than the default capacity of 256, so a lookup has to cut it to 255 characters.
    std::string longText(300, 'L');
    std::vector<Case> cases = {
        {"crlf", lineEnds("\r\n"), true, basicLookups},
        {"lf", lineEnds("\n"), true, basicLookups},
        {"cr", lineEnds("\r"), true, basicLookups},
        // The marker is cut by the boundary of the first two 8192-byte windows.
        {"marker_across_window_boundary", Filler(8192 - 6) + Marker + "\r\n" + basic, true, basicLookups},
        // Windows start every 8176 bytes; the last of 16 ends at byte 130,832.
        {"marker_ends_at_last_window_end", Filler(130832 - 13) + Marker.substr(0, 13) + "\r\n" + basic, true,
         basicLookups},
        {"marker_one_byte_too_late", Filler(130832 - 12) + Marker + "\r\n" + basic, false, {{"abc", "abc"}}},
        {"no_marker", Filler(20000) + basic, false, {{"abc", "abc"}}},
        {"fifteen_bytes", Marker.substr(0, 13) + "\r\n", false, {}},
        {"sixteen_bytes", Marker.substr(0, 13) + "\r\n\r", true, {{"abc", "abc"}}},
        {"section_longer_than_65536",
         Marker + "\r\n" + Entry("abc", "xyz") + Filler(65536) + "\r\n" + Entry("Yes", "Ja"), true,
         {{"abc", "xyz"}, {"Yes", "Yes"}}},
        {"nul_inside", Marker + "\r\n" + Entry("abc", "xyz") + std::string(1, '\0') + "\r\n" + Entry("Yes", "Ja"),
         true, {{"abc", "xyz"}, {"Yes", "Yes"}}},
        {"inner_quotes_and_trailing_comment",
         Marker + "\n" + Entry("abc", "say \"hi\" now") + Key(TranslationKind::Message, nullptr, "Yes") +
             "=\"\\\"Ja\\\"\"   ; trailing comment\n",
         true,
         {{"abc", "say \"hi\" now"}, {"Yes", "\"Ja\""}}},
        {"escapes",
         Marker + "\n" + Entry("abc", "a\\nb\\rc\\td\\\\e\\qf") + Key(TranslationKind::Message, nullptr, "Yes") +
             "=\"end\\",
         true, {{"abc", "a\nb\rc\td\\e\\qf"}, {"Yes", "end\\"}}},
        {"uppercase_key", [] {
             // Keys are matched by case: that of "abc" is 92ab48be, so a line starting 92AB48BE is
             // not found and the text stays untranslated.
             std::string key = Key(TranslationKind::Message, nullptr, "abc");
             for (auto& c : key)
                 c = (char)toupper((unsigned char)c);
             return Marker + "\n" + key + "=\"xyz\"\n";
         }(),
         true, {{"abc", "abc"}}},
        {"missing_closing_quote", Marker + "\n" + Entry("abc", "open", "") + "x\n" +
                                      Key(TranslationKind::Message, nullptr, "Yes") + "=\"no close\n" + "next line\n" +
                                      Key(TranslationKind::Message, nullptr, "No") + "=\"" + longText,
         true, {{"abc", "open"}, {"Yes", "no close\f"}, {"No", longText.substr(0, 255)}}},
        {"translation_longer_than_destination",
         Marker + "\n" + Entry("abc", "abcdefghij\"klmnopqrstuvwxyz") + Entry("Yes", longText), true,
         {{"abc", "abcdefghij", 16}, {"Yes", std::string(15, 'L'), 16}, {"Yes", "", 1},
          {"abc", "abcdefghij\"klmnopqrstuvwxyz"}}},
        {"two_entries_one_key", Marker + "\n" + Entry("abc", "first") + Entry("abc", "second"), true,
         {{"abc", "", 256, {"first", "second"}}}},
        {"kinds_and_contexts",
         Marker + "\n" + Key(TranslationKind::Dialog, "SETUPDLG", "OK") + "=\"Fine\"\n" +
             Key(TranslationKind::Dialog, "SETUPDLG", "") + "=\"150*100\"\n" + Entry("OK", "Message OK"),
         true,
         {{"OK", "Message OK"},
          {"OK", "Fine", 256, {}, TranslationKind::Dialog, "SETUPDLG"},
          {"", "150*100", 256, {}, TranslationKind::Dialog, "SETUPDLG"},
          {"OK", "OK", 256, {}, TranslationKind::Dialog, "DONEDLG"}}},
        {"unreadable_section", Marker + "\r\n" + basic, true, {{"abc", "abc"}, {"Yes", "Yes"}}, 2},
        // Cut at every capacity, the translation keeps whole characters only
        // (code page 936: B1 ED and 95 5C are characters).
        {"double_byte_translation_cut", Marker + "\n" + Entry("abc", DoubleByteText), true, [] {
             // Indexed by the bytes left for text, capacity less one. Capacity 5 leaves 4 bytes,
             // which would split 95 5C after its first byte, so only 3 are kept. From capacity 7
             // on all 6 bytes fit, hence the std::min.
             const size_t boundary[] = {0, 0, 2, 3, 3, 5, 6};
             std::vector<Lookup> cuts;
             for (size_t capacity = 1; capacity <= 10; ++capacity)
                 cuts.push_back({"abc", DoubleByteText.substr(0, boundary[std::min<size_t>(capacity - 1, 6)]), capacity});
             return cuts;
         }()},
    };
    return cases;
}

// The crafted files also seed the fuzzer (scripts/fuzz.sh).
void WriteSeed(const Case& c)
{
    // Without the variable nothing is written, so an ordinary test run leaves no files behind.
    const char* dir = getenv("MOLVANE_FUZZ_SEED_DIR");
    if (!dir)
        return;
    // The row's name becomes the file's name, so it must be unique and hold only characters fit
    // for one.
    std::string path = std::string(dir) + "/" + c.name + ".lng";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f) << path;
    fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    fclose(f);
}

TEST(LanguageFile, CraftedFiles)
{
    // Needed by the row that cuts double-byte text: which bytes belong together depends on the
    // code page.
    wt::UseCodePage936();
    for (const Case& c : CraftedCases()) {
        SCOPED_TRACE(c.name);
        WriteSeed(c);
        wt::MemorySource source(c.bytes, c.failingRead);
        LanguageFile file;
        bool read = file.ReadSection(source);
        EXPECT_EQ(c.loaded, read);
        EXPECT_EQ(c.loaded, file.IsLoaded());
        // Also run for files that were refused: lookups in them must still hand back the text
        // itself.
        file.BuildIndex();
        for (const Lookup& l : c.lookups) {
            // One byte more than the capacity that TranslateText is told; if its '#' is gone, the
            // call wrote too far.
            std::vector<char> dst(l.capacity + 1, '#');
            file.TranslateText(l.text.c_str(), dst.data(), l.capacity, l.kind, l.context);
            EXPECT_EQ('#', dst[l.capacity]) << "wrote past the capacity for " << l.text;
            std::string got(dst.data());
            if (l.anyOf.empty())
                EXPECT_EQ(l.expected, got) << l.text;
            else
                EXPECT_TRUE(got == l.anyOf[0] || got == l.anyOf[1]) << got;
        }
    }
}

TEST(LanguageFile, ReadsWindowsOf8192ThenOneSectionBlock)
{
    // The marker starts at 3 * 8176 + 100 = 24628. The third window ends at 24544, before it, and
    // the fourth starts at 24528, so four windows are read and then the section.
    std::string bytes = Filler(3 * 8176 + 100) + Marker + "\n" + Entry("abc", "xyz");
    wt::MemorySource source(bytes);
    LanguageFile file;
    ASSERT_TRUE(file.ReadSection(source));
    EXPECT_EQ((std::vector<int>{8192, 8192, 8192, 8192, 65536}), source.requests);
    // Gives up after 16 windows.
    wt::MemorySource none(Filler(300000));
    // 300000 bytes reach well past the last window's end at 130832, so it is the limit on windows
    // that stops the search and not the end of the data.
    EXPECT_FALSE(file.ReadSection(none));
    EXPECT_EQ(16u, none.requests.size());
}

TEST(LanguageFile, DecodesSeparatorsAndIndexesEveryLineOnce)
{
    // Holds each kind of line end, runs of them, and one escape written as backslash and n.
    std::string bytes = Marker + "\r\n\r\n" + "line one\rline two\n\n\nline three\\n still three\n" + "12345678";
    wt::MemorySource source(bytes);
    LanguageFile file;
    ASSERT_TRUE(file.ReadSection(source));
    file.BuildIndex();
    // Every raw CR or LF becomes its own form feed, while the written escape becomes a real line
    // feed. A line feed inside a translation can thus not be taken for the end of its entry.
    EXPECT_EQ(Marker + "\f\f\f\f" + "line one\fline two\f\f\fline three\n still three\f12345678",
              std::string(file.Data(), file.Length()));
    // The marker's line and the line in the last 8 bytes are not indexed.
    std::vector<std::string> lines;
    for (int i = 0; i < file.Index().Count(); ++i)
        lines.push_back(std::string(file.Data() + file.Index()[i], 8));
    // Sorted by their first 8 bytes, the length of a key, and not in file order: "line thr" comes
    // before "line two". The runs of separators add no empty lines.
    EXPECT_EQ((std::vector<std::string>{"line one", "line thr", "line two"}), lines);
}

// BuildIndex is left out on purpose, which makes TranslateText search the section itself.
TEST(LanguageFile, LinearScanFindsEntriesWithoutTheIndex)
{
    wt::MemorySource source(Marker + "\n" + Entry("abc", "xyz") + Entry("Yes", "Ja"));
    LanguageFile file;
    ASSERT_TRUE(file.ReadSection(source));
    char dst[64];
    file.TranslateText("Yes", dst, sizeof dst, TranslationKind::Message, nullptr);
    EXPECT_STREQ("Ja", dst);
    // The linear scan wants the equals sign and the quote after the key.
    wt::MemorySource bare(Marker + "\n" + Key(TranslationKind::Message, nullptr, "abc") + " \"xyz\"\n");
    LanguageFile other;
    ASSERT_TRUE(other.ReadSection(bare));
    other.TranslateText("abc", dst, sizeof dst, TranslationKind::Message, nullptr);
    EXPECT_STREQ("abc", dst);
}

TEST(LanguageFile, TranslatesInPlaceAndCopiesWhenNothingIsLoaded)
{
    LanguageFile empty;
    char buffer[16] = "abc";
    empty.TranslateText(buffer, buffer, sizeof buffer, TranslationKind::Message, nullptr);
    EXPECT_STREQ("abc", buffer);
    // With no file loaded, a text that does not fit gives an empty string and not a cut one:
    // "abcdef" in 3 bytes is "", not "ab". A translation that was found is cut instead.
    char small[3];
    empty.TranslateText("abcdef", small, sizeof small, TranslationKind::Message, nullptr);
    EXPECT_STREQ("", small);

    wt::MemorySource source(Marker + "\n" + Entry("abc", "translated"));
    LanguageFile file;
    ASSERT_TRUE(file.ReadSection(source));
    file.BuildIndex();
    // Text and destination are the same buffer, so the key has to be taken from the text before
    // the translation overwrites it.
    file.TranslateText(buffer, buffer, sizeof buffer, TranslationKind::Message, nullptr);
    EXPECT_STREQ("translated", buffer);
}

// A key is the CRC-32 of a kind character, the context if there is one, and the text, written as
// eight lower-case hex digits. "OK" in SETUPDLG is hashed as "$SETUPDLGOK"; an empty context
// counts as none.
TEST(TranslationKey, KeyBytesOfTheKindsAndTheContext)
{
    const struct {
        TranslationKind kind;
        const char* context;
        const char* text;
        const char* keyedBytes;
    } table[] = {
        {TranslationKind::Message, nullptr, "abc", "sabc"},
        {TranslationKind::Dialog, "SETUPDLG", "OK", "$SETUPDLGOK"},
        {TranslationKind::Dialog, "SETUPDLG", "", "$SETUPDLG"},
        {TranslationKind::Dialog, "LTR", "LTR", "$LTRLTR"},
        {TranslationKind::Other, nullptr, "abc", "@abc"},
        {TranslationKind::Message, "", "abc", "sabc"},
    };
    for (auto& row : table) {
        char expected[9];
        snprintf(expected, sizeof expected, "%08x", Crc32(0, row.keyedBytes, strlen(row.keyedBytes)));
        EXPECT_EQ(std::string(expected), Key(row.kind, row.context, row.text)) << row.keyedBytes;
    }
    // A literal value, because the rows above use Crc32 on both sides and would not notice a
    // change in it.
    EXPECT_EQ("92ab48be", Key(TranslationKind::Message, nullptr, "abc"));
}

TEST(ParseScale, ReadsLikeAtoi)
{
    // applied: whether the dialog is rescaled once the bounds are applied
    // (a tenth to ten times its size); an entry beyond them counts as absent.
    const struct {
        // Numbers beyond int are clamped, not wrapped: 4294967396 is 2^32 + 100, which would wrap
        // to a harmless-looking 100, but 2147483647 is expected. Without an asterisk the entry is
        // ignored, so "120" gives 100 and 100.
        const char* text;
        int h, v;
        bool rescale;
        bool applied;
    } table[] = {
        {"150*100", 150, 100, true, true},
        {"100*100", 100, 100, false, false},
        {"120", 100, 100, false, false},
        {"", 100, 100, false, false},
        {" +120*\t-5", 120, -5, true, false},
        {"abc*7", 0, 7, true, false},
        {"*", 0, 0, true, false},
        {"120*110*9", 120, 110, true, true},
        {"99999999999*1", 2147483647, 1, true, false},
        {"-99999999999*100", -2147483647 - 1, 100, true, false},
        {"0*100", 0, 100, true, false},
        {"100*0", 100, 0, true, false},
        {"-50*100", -50, 100, true, false},
        {"100*-1", 100, -1, true, false},
        {"9*100", 9, 100, true, false},
        {"10*10", 10, 10, true, true},
        {"1000*1000", 1000, 1000, true, true},
        {"1001*100", 1001, 100, true, false},
        {"100*5000", 100, 5000, true, false},
        {"2147483647*2147483647", 2147483647, 2147483647, true, false},
        {"-2147483648*0", -2147483647 - 1, 0, true, false},
        {"4294967396*100", 2147483647, 100, true, false},
        {"2147483648*-2147483647", 2147483647, -2147483647, true, false},
        {"2147483649*-2147483649", 2147483647, -2147483647 - 1, true, false},
        {"214748364*-214748365", 214748364, -214748365, true, false},
        {"21474836479*1000", 2147483647, 1000, true, false},
    };
    for (auto& row : table) {
        // Starting from -1, the rows that expect the default of 100 show that ParseScale writes
        // both numbers even when it finds no scale.
        int h = -1, v = -1;
        EXPECT_EQ(row.rescale, ParseScale(row.text, &h, &v)) << row.text;
        EXPECT_EQ(row.h, h) << row.text;
        EXPECT_EQ(row.v, v) << row.text;
        // h and v still hold what ParseScale found, so a refused entry must be overwritten: for
        // "1001*100", h has to go from 1001 back to 100.
        EXPECT_EQ(row.applied, ReadScaleEntry(row.text, &h, &v)) << row.text;
        EXPECT_EQ(row.applied ? row.h : 100, h) << row.text;
        EXPECT_EQ(row.applied ? row.v : 100, v) << row.text;
    }
}

// When the count outgrows the capacity, the new capacity is the old plus a quarter plus 32, or the
// count if that is more. From 72 it is 72 + 18 + 32 = 122; from 122 it would be 184, too few for
// 1073 elements, so it becomes 1073.
TEST(Array, GrowsByAQuarterPlus32OrToTheCount)
{
    const struct {
        int extend;
        int count, capacity;
    } steps[] = {
        {0, 0, 0}, {1, 1, 32}, {31, 32, 32}, {1, 33, 72}, {39, 72, 72}, {1, 73, 122}, {1000, 1073, 1073},
    };
    Array<int> a;
    EXPECT_EQ(0, a.Count());
    EXPECT_EQ(0, a.Capacity());
    for (auto& s : steps) {
        // Only the new elements are filled, so the final loop proves that each growth carried the
        // old ones over.
        int before = a.Count();
        a.Extend(s.extend);
        for (int i = before; i < a.Count(); ++i)
            a[i] = i;
        EXPECT_EQ(s.count, a.Count());
        EXPECT_EQ(s.capacity, a.Capacity());
    }
    for (int i = 0; i < a.Count(); ++i)
        ASSERT_EQ(i, a[i]);
}

}  // namespace
