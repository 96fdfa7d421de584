// The translation-file kit: keys, templates, the shipped samples and the
// faults its check must find.
#include <gtest/gtest.h>

#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "kit.h"
#include "tool_io.h"
#include "native/wt/error_tally_instance.h"
#include "native/wt/memory_source.h"

namespace {

// Finds a built-in entry by its label. The list is made once and kept, so the reference stays
// valid; an unknown label is recorded as a failure and the first entry stands in, which lets the
// caller go on but needs a list that is not empty.
const lngkit::KnownEntry& Known(const std::string& label)
{
    static const std::vector<lngkit::KnownEntry> all = lngkit::KnownEntries();
    for (const lngkit::KnownEntry& e : all)
        if (e.label == label)
            return e;
    ADD_FAILURE() << "no entry " << label;
    return all.front();
}

// Writes one line of a translation file, CRLF included. The text goes in raw, so a caller that
// wants an escape or a fault in it writes those bytes itself.
std::string Entry(const std::string& label, const std::string& text)
{
    return Known(label).key + "=\"" + text + "\"\r\n";
}

const std::string Marker = "***messages***\r\n";

int RunKit(const std::vector<std::string>& args, std::string* out = nullptr)
{
    std::ostringstream o, e;
    int status = lngkit::Run(args, o, e);
    if (out)
        *out = o.str();
    return status;
}

std::string ReadSample(const char* name)
{
    std::string bytes;
    ReadWholeFile(std::filesystem::path(MOLVANE_SOURCE_DIR) / "lang" / name, &bytes);
    return bytes;
}

TEST(LngkitKeys, KeyCommandGivesTheProgramsKey)
{
    std::string out;
    EXPECT_EQ(0, RunKit({"key", "s", "abc"}, &out));
    EXPECT_EQ("92ab48be\n", out);
    EXPECT_EQ(0, RunKit({"key", "$", "SETUPDLG", ""}, &out));
    EXPECT_EQ(Known("SETUPDLG scale").key + "\n", out);
    EXPECT_EQ(0, RunKit({"key", "$", "LTR", "LTR"}, &out));
    EXPECT_EQ(Known("direction").key + "\n", out);
    // Native command lines are UTF-8; the key is over code page 936.
    EXPECT_EQ(0, RunKit({"key", "s", u8"卸载 Molvane"}, &out));
    EXPECT_EQ(Known("5104").key + "\n", out);
    EXPECT_NE(0, RunKit({"key", "x", "abc"}));
}

TEST(LngkitKeys, EveryTextEscapedAsTheTemplateWritesItReadsBackAndKeysAlike)
{
    for (const lngkit::KnownEntry& e : lngkit::KnownEntries()) {
        char key[KeyLength + 1];
        // An entry without a context passes a null pointer, not an empty string.
        TranslationKey(key, e.kind, e.context.empty() ? nullptr : e.context.c_str(), e.text.c_str());
        EXPECT_EQ(key, e.key) << e.label;
        EXPECT_EQ(e.text, lngkit::Unescape(lngkit::Escape(e.text))) << e.label;
        std::string out;
        std::vector<std::string> args = {"key", e.kind == TranslationKind::Message ? "s" : "$"};
        if (!e.context.empty())
            args.push_back(e.context);
        // The kit reads code page 936 bytes back as UTF-8 only through
        // iconv; pass the ASCII texts, the others are covered above.
        if (std::all_of(e.text.begin(), e.text.end(), [](char c) { return (unsigned char)c < 0x80; })) {
            // The argument goes in escaped, so the key matches only if the command undoes the
            // escapes before it computes the key.
            args.push_back(lngkit::Escape(e.text));
            EXPECT_EQ(0, RunKit(args, &out));
            EXPECT_EQ(e.key + "\n", out) << e.label;
        }
    }
    // A trail byte 0x5C is a backslash to the program's decoder.
    std::string trail = "\x81\x5Cn";
    // Were the 0x5C left as it is, the n behind it would read back as a line break; the round trip
    // has to keep all three bytes.
    EXPECT_EQ(trail, lngkit::Unescape(lngkit::Escape(trail)));
}

TEST(LngkitTemplate, IsCleanAndTranslatesEveryTextToItselfInTheProgramsParser)
{
    std::string text = lngkit::MakeTemplate({});
    EXPECT_TRUE(lngkit::Check(text).empty());
    wt::MemorySource source(text);
    LanguageFile file;
    ASSERT_TRUE(file.ReadSection(source));
    file.BuildIndex();
    for (const lngkit::KnownEntry& e : lngkit::KnownEntries()) {
        char out[1024];
        ASSERT_TRUE(file.Lookup(e.key.c_str(), out, e.capacity)) << e.label;
        std::string want = e.use == lngkit::KnownEntry::Scale ? "100*100" : e.text;
        EXPECT_EQ(want, out) << e.label;
    }
}

TEST(LngkitSamples, AreWhatTheKitMakesAndPassItsCheck)
{
    std::set<std::string> made;
    for (const lngkit::Sample& s : lngkit::Samples()) {
        made.insert(s.path);
        std::string bytes = ReadSample(s.path);
        EXPECT_EQ(lngkit::MakeTemplate(s.options), bytes)
            << "lang/" << s.path << " is stale: make the samples again with "
            << "cmake --build build/native --target lang_samples";
        EXPECT_TRUE(lngkit::Check(bytes).empty()) << s.path;
    }
    // A file of lang/ that the kit does not make would go stale unseen.
    const std::filesystem::path lang = std::filesystem::path(MOLVANE_SOURCE_DIR) / "lang";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(lang))
        if (entry.is_regular_file())
            EXPECT_EQ(1u, made.count(entry.path().lexically_relative(lang).generic_string()))
                << entry.path() << " is no sample the kit makes";
}

TEST(LngkitSamples, SamplesCommandWritesEachBelowTheFolderGiven)
{
    std::filesystem::path folder = testing::TempDir() + "lngkit_samples";
    std::filesystem::remove_all(folder);
    ASSERT_EQ(0, RunKit({"samples", folder.string()}));
    for (const lngkit::Sample& s : lngkit::Samples()) {
        std::string written;
        EXPECT_TRUE(ReadWholeFile(folder / s.path, &written)) << s.path;
        EXPECT_EQ(lngkit::MakeTemplate(s.options), written) << s.path;
    }
    std::filesystem::remove_all(folder);
    EXPECT_EQ(1, RunKit({"samples", "/proc/no/such/folder"}));
}

// One faulty file and the finding it must give. Lines count from 1, and 0 stands for the file as a
// whole; finding is a part of the message, and error tells an error from a warning.
struct Broken {
    const char* what;
    std::string bytes;
    int line;
    const char* finding;
    bool error;
};

std::vector<Broken> BrokenFiles()
{
    std::string filler(130832, 'x');
    std::string longSection = Marker + Entry("5104", "Uninstall") + std::string(70000, ';') + "\r\n" +
                              Entry("5107", "Continue?");
    return {
        {"no marker", "nothing here\r\n", 0, "no marker", true},
        {"marker beyond the searched range", filler + Marker, 1, "beyond the first 130832 bytes", true},
        {"marker cut by the end of the range", filler.substr(5) + Marker, 1, "beyond the first", true},
        {"section over 65536 bytes", longSection, 3, "longer than 65536", true},
        {"entry beyond the section", longSection, 4, "never found", true},
        {"NUL inside", Marker + Entry("5104", "a") + std::string(1, '\0') + Entry("5107", "b"), 3, "NUL byte", true},
        {"uppercase key", Marker + "92AB48BE=\"xyz\"\r\n", 2, "uppercase", true},
        {"key of no text", Marker + "92ab48be=\"xyz\"\r\n", 2, "matches no text", true},
        {"duplicate key", Marker + Entry("5104", "a") + "\r\n" + Entry("5104", "b"), 4, "also on line 2", true},
        {"no closing quote", Marker + Known("5104").key + "=\"Uninstall\r\n", 2, "no closing quote", true},
        {"no closing quote on the last line", Marker + Known("5104").key + "=\"Uninstall", 2, "no closing quote", true},
        {"no quote after the key", Marker + Known("5104").key + "=Uninstall\r\n", 2, "not followed by", true},
        {"message over 255 bytes", Marker + Entry("5107", std::string(300, 'y')), 2, "cut to 255 bytes", true},
        {"scale without an asterisk", Marker + Entry("SETUPDLG scale", "120x110"), 2, "does not parse", true},
        {"scale of words", Marker + Entry("DONEDLG scale", "wide*110"), 2, "reads 0*110", true},
        {"scale of zero", Marker + Entry("CONTEXTITEMS scale", "0*100"), 2, "does not parse", true},
        {"scale below a tenth", Marker + Entry("SETUPDLG scale", "9*100"), 2, "ignores it", true},
        {"scale beyond ten times", Marker + Entry("SETUPDLG scale", "100*1001"), 2, "ignores it", true},
        {"scale overflowing", Marker + Entry("DONEDLG scale", "2147483647*2147483647"), 2, "ignores it", true},
        {"scale beyond 32 bits", Marker + Entry("DONEDLG scale", "99999999999*100"), 2, "ignores it", true},
        {"scale negative and zero", Marker + Entry("DONEDLG scale", "-2147483648*0"), 2, "does not parse", true},
        {"indented entry", Marker + "  " + Entry("5104", "a"), 2, "starts with blanks", false},
        {"entry above the marker", Entry("5104", "a") + Marker, 1, "above the marker", false},
        {"direction in lowercase", Marker + Entry("direction", "rtl"), 2, "neither LTR nor RTL", false},
        {"message without its %s", Marker + Entry("5108", "Cannot open the list"), 2, "lost its %s", false},
        {"UTF-8 file", Marker + Entry("5104", u8"卸载"), 0, "looks like UTF-8", false},
        {"trail byte before an escape letter", Marker + Entry("5104", "\x81\\n"), 2, "byte 0x5C", false},
    };
}

TEST(LngkitCheck, FindsEachFaultOfABrokenFileWithItsLine)
{
    std::string path = testing::TempDir() + "lngkit_broken.lng";
    for (const Broken& b : BrokenFiles()) {
        std::vector<lngkit::Finding> found = lngkit::Check(b.bytes);
        // Other findings may come along; one that agrees in line, severity and message is enough.
        bool seen = std::any_of(found.begin(), found.end(), [&](const lngkit::Finding& f) {
            return f.line == b.line && f.error == b.error && f.message.find(b.finding) != std::string::npos;
        });
        std::ostringstream all;
        for (const lngkit::Finding& f : found)
            all << f.line << ": " << (f.error ? "error " : "warning ") << f.message << "\n";
        EXPECT_TRUE(seen) << b.what << "; found:\n" << all.str();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the kit reads it. Each round overwrites the same file.
        std::ofstream(path, std::ios::binary) << b.bytes;
        // Warnings alone leave the status at 0, so a warning case must not give rise to an error
        // too.
        EXPECT_EQ(b.error ? 1 : 0, RunKit({"check", path})) << b.what;
    }
    remove(path.c_str());
}

}  // namespace
