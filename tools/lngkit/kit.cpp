#include "kit.h"

#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#endif

#include "tool_io.h"

namespace lngkit {
namespace {

// The sizes the program reads a file with and translates into.
const size_t MessageCapacity = 256;
// Each known entry carries one of these capacities, and Checker looks the translation up with it
// to see whether the text is cut.
const size_t DialogTextCapacity = 1024;
const size_t ScaleCapacity = 512;
const size_t DirectionCapacity = 1024;
// Sixteen 8192-byte windows overlapping by 16 bytes.
const int64_t SearchedBytes = (int64_t)MarkerWindowCount * MarkerWindowSize -
                              (int64_t)(MarkerWindowCount - 1) * MarkerWindowOverlap;
const char MarkerLine[] = "***messages***";
const int MarkerLength = 13;

// Also the order of the dialogs in the template.
const char* const DialogOrder[] = {"SETUPDLG", "CONTEXTITEMS", "DONEDLG"};

// Reads a byte string as the program reads its file, from a given offset
// on, and remembers where the section was taken from (its last seek).
class ViewSource : public LanguageSource {
public:
    // The bytes are held by reference and must outlive the source. Offsets given to Seek and
    // returned by Tell count from base, not from the start of the bytes.
    ViewSource(const std::string& bytes, size_t base) : bytes(bytes), base(base) {}
    int64_t Tell() override { return position; }
    // Gives fewer bytes than asked for near the end and 0 at or past it, so a position beyond the
    // data needs no special care in Seek.
    int Read(void* buffer, int size) override
    {
        size_t at = base + (size_t)position;
        if (at >= bytes.size())
            return 0;
        size_t n = std::min((size_t)size, bytes.size() - at);
        memcpy(buffer, bytes.data() + at, n);
        position += (int64_t)n;
        return (int)n;
    }
    // Checker reads lastSeek after ReadSection as the start of the section, so it must record the
    // last seek and must not move with Read.
    void Seek(int64_t offset) override { position = lastSeek = offset < 0 ? 0 : offset; }

    const std::string& bytes;
    size_t base;
    int64_t position = 0;
    int64_t lastSeek = 0;
};

// Accepts both cases so that keys with uppercase digits are still recognized as entries and can be
// reported.
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsUpperHex(char c) { return c >= 'A' && c <= 'F'; }

// A key that is not found and an empty translation both give an empty string; callers cannot tell
// them apart.
std::string LookupText(const LanguageFile& file, const std::string& key, size_t capacity)
{
    std::vector<char> buffer(capacity);
    if (!file.Lookup(key.c_str(), buffer.data(), capacity))
        return std::string();
    return std::string(buffer.data());
}

// The name of a text in reports and in template comments: the number of a message, or the dialog
// with "caption", the control's number, or "static" for the id -1.
std::string Label(const ProgramText& t)
{
    if (t.role == TextRole::Message)
        return std::to_string(t.id);
    if (t.role == TextRole::Caption)
        return std::string(t.dialog) + " caption";
    return std::string(t.dialog) + " " + (t.id == -1 ? std::string("static") : std::to_string(t.id));
}

}  // namespace

// Needs KeyLength digits and a terminator. Messages pass a null context; dialog texts pass the
// name of their dialog, so the same wording can have different keys in two dialogs.
std::string Key(TranslationKind kind, const char* context, const std::string& text)
{
    char key[KeyLength + 1];
    TranslationKey(key, kind, context, text.c_str());
    return key;
}

// The order is that of the template: messages first, then for each dialog its scale followed by
// its texts, and the layout direction last.
std::vector<KnownEntry> KnownEntries()
{
    std::vector<KnownEntry> entries;
    for (size_t i = 0; i < OwnTextsCount; ++i) {
        const ProgramText& t = OwnTexts[i];
        if (t.role == TextRole::Message)
            entries.push_back({Key(TranslationKind::Message, nullptr, t.text), TranslationKind::Message, "", t.text,
                               Label(t), MessageCapacity, KnownEntry::Text});
    }
    for (const char* dialog : DialogOrder) {
        // The scale has the key of the empty text in its dialog. A control without a text would
        // get this same key, which is another reason to leave such controls out below.
        entries.push_back({Key(TranslationKind::Dialog, dialog, ""), TranslationKind::Dialog, dialog, "",
                           std::string(dialog) + " scale", ScaleCapacity, KnownEntry::Scale});
        for (size_t i = 0; i < OwnTextsCount; ++i) {
            const ProgramText& t = OwnTexts[i];
            // Controls without a text are never translated; a text used
            // twice in one dialog has one key.
            if (t.role == TextRole::Message || strcmp(t.dialog, dialog) != 0 || !*t.text)
                continue;
            std::string key = Key(TranslationKind::Dialog, dialog, t.text);
            // The search covers the entries gathered so far. The first control with a text gives
            // the entry its label.
            bool seen = std::any_of(entries.begin(), entries.end(), [&](const KnownEntry& e) { return e.key == key; });
            if (!seen)
                entries.push_back({key, TranslationKind::Dialog, dialog, t.text, Label(t), DialogTextCapacity,
                                   KnownEntry::Text});
        }
    }
    // The direction has no dialog; "LTR" serves as both context and text of its key.
    entries.push_back({Key(TranslationKind::Dialog, "LTR", "LTR"), TranslationKind::Dialog, "LTR", "LTR",
                       "direction", DirectionCapacity, KnownEntry::Direction});
    return entries;
}

std::string Escape(const std::string& bytes)
{
    // Byte by byte on purpose: the program decodes escapes without regard
    // to double-byte characters, so a trail byte 0x5C is a backslash to it.
    std::string out;
    for (char c : bytes) {
        switch (c) {
        // A double-byte character made of 0x81 0x5C is therefore written as 0x81 0x5C 0x5C, and
        // decoding gives back the two original bytes.
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

// Wraps the text in a file with a single entry and lets the program's parser decode it. The key of
// zeros is just a handle for the lookup. The text must hold no raw line break, as that would end
// the entry early; KeyCommand refuses such input beforehand.
std::string Unescape(const std::string& escaped)
{
    std::string file = std::string(MarkerLine) + "\n00000000=\"" + escaped + "\"\n";
    ViewSource source(file, 0);
    LanguageFile parsed;
    if (!parsed.ReadSection(source))
        return std::string();
    parsed.BuildIndex();
    // The capacity exceeds the size of the whole made-up file, so the lookup does not cut the
    // text.
    return LookupText(parsed, "00000000", file.size() + 1);
}

// Builds the file in memory with CR LF line ends; whoever writes it out has to use binary mode to
// keep them.
std::string MakeTemplate(const TemplateOptions& options)
{
    std::ostringstream out;
    out << "Translation file of Uninstall.exe, the Molvane setup and uninstall program.\r\n"
           "Save it as uninstall.lng beside Uninstall.exe, in code page 936 (GBK).\r\n"
           "Everything above the marker line is ignored. An entry is KEY=\"TEXT\" at the\r\n"
           "start of a line; the comment line above it shows the text it replaces.\r\n"
           "Escapes: \\\" \\\\ \\n \\r \\t. Check the file with: lngkit check uninstall.lng\r\n"
        << MarkerLine << "\r\n";
    // Entry i of the English table translates entry i of the shipped one.
    std::map<std::string, std::string> english;
    // The two tables are paired by index and the loop stops at the end of the shorter one.
    // Inserting a text into one table alone would shift every later translation to the wrong key.
    for (size_t i = 0; options.english && i < OwnTextsCount && i < EnglishTextsCount; ++i) {
        const ProgramText& own = OwnTexts[i];
        TranslationKind kind = own.role == TextRole::Message ? TranslationKind::Message : TranslationKind::Dialog;
        english[Key(kind, own.dialog, own.text)] = EnglishTexts[i].text;
    }
    for (const KnownEntry& e : KnownEntries()) {
        // Starts as the shipped text, so an entry without an English counterpart, or a template
        // made without --english, shows the text it would replace.
        std::string translation = e.text;
        if (e.use == KnownEntry::Scale) {
            out << "\r\n; " << e.label << " in percent, horizontal*vertical\r\n";
            translation = "100*100";
        } else if (e.use == KnownEntry::Direction) {
            out << "\r\n; " << e.label << ": LTR, or RTL for a right-to-left layout\r\n";
            // Written as given, without a test here; a value other than LTR or RTL is reported
            // when the file is checked.
            translation = options.direction;
        } else {
            out << "; " << e.label << ": " << Escape(e.text) << "\r\n";
            auto found = english.find(e.key);
            if (found != english.end())
                translation = found->second;
        }
        out << e.key << "=\"" << Escape(translation) << "\"\r\n";
    }
    return out.str();
}

std::vector<Sample> Samples()
{
    Sample english{"english/uninstall.lng", {}};
    english.options.english = true;
    Sample rtl{"rtl/uninstall.lng", {}};
    rtl.options.direction = "RTL";
    return {english, rtl};
}

namespace {

// Where the lines of the raw file begin, for reports: a line ends at LF, at
// CR LF, or at a CR alone.
class LineMap {
public:
    // Collects the start offsets in ascending order. In "a\r\nb\rc" they are 0, 3 and 5: the CR
    // before the LF is passed over so that the pair counts as one line end.
    explicit LineMap(const std::string& bytes)
    {
        starts.push_back(0);
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
                starts.push_back(i + 1);
        }
    }
    int LineOf(size_t offset) const
    {
        return (int)(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
    }

private:
    std::vector<size_t> starts;
};

// One check of one file: Run does the work and leaves the result in findings. The bytes are held
// by reference, so they must stay alive as long as the checker.
struct Checker {
    const std::string& bytes;
    LineMap lines;
    std::vector<Finding> findings;

    explicit Checker(const std::string& b) : bytes(b), lines(b) {}
    void Error(size_t offset, const std::string& m) { findings.push_back({lines.LineOf(offset), true, m}); }
    void Warn(size_t offset, const std::string& m) { findings.push_back({lines.LineOf(offset), false, m}); }

    // A raw line that starts like an entry.
    bool LooksLikeEntry(size_t at) const
    {
        // There must be room for the key, the equals sign and one more byte, which also keeps the
        // reads below inside the data.
        if (at + KeyLength + 2 > bytes.size())
            return false;
        for (int i = 0; i < KeyLength; ++i)
            if (!IsHex(bytes[at + i]))
                return false;
        return bytes[at + KeyLength] == '=';
    }
    // Calls f with the offset of each line that starts before to. A run of CR and LF bytes is
    // skipped in one go, so empty lines between others are not passed on. The end of the last line
    // may lie beyond to, which callers must allow for.
    template <class F>
    void ForEachRawLine(size_t from, size_t to, F f) const
    {
        size_t at = from;
        while (at < to) {
            f(at);
            while (at < bytes.size() && bytes[at] != '\r' && bytes[at] != '\n')
                ++at;
            while (at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n'))
                ++at;
        }
    }

    int64_t FindMarkerBeyondRange() const
    {
        // The program's own search, run again on views further into the file.
        for (size_t base = (size_t)SearchedBytes - (MarkerLength - 1); base < bytes.size();
             base += (size_t)SearchedBytes - (MarkerLength - 1)) {
            ViewSource view(bytes, base);
            LanguageFile f;
            // lastSeek counts from the base of the view, so base is added to get an offset in the
            // file. The first view that finds a section ends the search.
            if (f.ReadSection(view))
                return (int64_t)base + view.lastSeek;
        }
        return -1;
    }

    void CheckEncoding(size_t from, size_t to)
    {
        if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
            findings.push_back({0, false, "the file starts with a UTF-8 byte-order mark; the program reads code page 936 "
                                          "(GBK) bytes"});
        // Two flags are needed: plain ASCII is valid UTF-8 as well, but reads the same in code
        // page 936, so the warning also requires at least one multi-byte sequence.
        bool multiByteUtf8 = false, validUtf8 = true;
        for (size_t i = 0; i < bytes.size() && validUtf8;) {
            unsigned char c = (unsigned char)bytes[i];
            // The number of continuation bytes a lead byte announces, or -1 for a byte that cannot
            // start a sequence. 0xE4, for example, masked with 0xF0 gives 0xE0 and so announces
            // two.
            int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
            // For a multi-byte sequence this tests that its last byte still lies within the file;
            // for a single byte the bound is one higher, so the last byte of the file passes.
            if (more < 0 || i + more >= bytes.size() + (more ? 0 : 1)) {
                validUtf8 = false;
                break;
            }
            for (int k = 1; k <= more; ++k)
                if (((unsigned char)bytes[i + k] & 0xC0) != 0x80)
                    validUtf8 = false;
            multiByteUtf8 |= more > 0;
            i += 1 + more;
        }
        if (validUtf8 && multiByteUtf8)
            findings.push_back({0, false, "the file looks like UTF-8; the program reads code page 936 (GBK) bytes, so "
                                          "its texts would be garbled"});
        // The decoder reads a trail byte 0x5C as a backslash.
        for (size_t i = from; i + 2 < to; ++i) {
            unsigned char c = (unsigned char)bytes[i];
            if (c >= 0x81 && c <= 0xFE) {
                if (bytes[i + 1] == '\\' && strchr("\"\\nrt", bytes[i + 2]) && bytes[i + 2])
                    Warn(i, "a double-byte character ends in byte 0x5C, which the program reads as a backslash "
                            "starting an escape with the next character; write that byte as \\\\");
                // Steps over the trail byte, whose value can lie in the lead-byte range and would
                // then be taken for the start of another character.
                ++i;
            }
        }
    }

    // Tests that depend on what the entry is used for. The text is already decoded; at is the raw
    // offset of its line, needed for the report only.
    void CheckTranslation(const KnownEntry& known, const std::string& text, size_t at)
    {
        if (known.use == KnownEntry::Scale) {
            int h, v;
            // These are the numbers the program arrives at. They are used for the range test and
            // quoted in the messages, while the stricter look at the digits below decides whether
            // the entry is well formed.
            ParseScale(text.c_str(), &h, &v);
            size_t star = text.find('*');
            // Allows blanks around a number but nothing else: "100 * 90" passes, "100*90%" does
            // not, and neither does a side that is empty or blank.
            auto digits = [](const std::string& s) {
                size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
                if (b == std::string::npos)
                    return false;
                return std::all_of(s.begin() + b, s.begin() + e + 1, [](char c) { return c >= '0' && c <= '9'; });
            };
            if (star == std::string::npos || !digits(text.substr(0, star)) || !digits(text.substr(star + 1)) || h <= 0 ||
                v <= 0)
                Error(at, "scale entry \"" + text + "\" of " + known.context +
                              " does not parse as HORIZONTAL*VERTICAL percentages (the program reads " +
                              std::to_string(h) + "*" + std::to_string(v) + ")");
            else if (!IsScaleWithinBounds(h, v))
                Error(at, "scale entry \"" + text + "\" of " + known.context + " reads " + std::to_string(h) + "*" +
                              std::to_string(v) + ", beyond " + std::to_string(MinScalePercent) + " to " +
                              std::to_string(MaxScalePercent) +
                              " percent; the program ignores it and shows the dialog unscaled");
        } else if (known.use == KnownEntry::Direction) {
            // The comparison is exact, so "rtl" in lower case is reported too.
            if (text != "LTR" && text != "RTL")
                Warn(at, "direction \"" + text + "\" is neither LTR nor RTL; the layout stays left to right");
        } else if (known.text.find("%s") != std::string::npos && text.find("%s") == std::string::npos) {
            Warn(at, "message " + known.label + " has lost its %s; the name it stands for is not shown");
        }
    }

    // Finds the section, checks the raw bytes around and in it, collects the decoded entries and
    // finally compares them with the known ones. Without a section only the reason for that is
    // reported, as nothing else would have any effect.
    void Run()
    {
        ViewSource source(bytes, 0);
        LanguageFile file;
        if (!file.ReadSection(source)) {
            // Searches further on just for a better message: a marker that comes too late calls
            // for another remedy than one that is not there.
            int64_t later = FindMarkerBeyondRange();
            if (later >= 0)
                Error((size_t)later, "the marker " + std::string(MarkerLine) + " starts at byte " + std::to_string(later) +
                                         ", beyond the first " + std::to_string(SearchedBytes) +
                                         " bytes the program searches; nothing is loaded");
            else
                findings.push_back({0, true, "no marker line " + std::string(MarkerLine) + ": nothing is loaded"});
            return;
        }
        file.BuildIndex();
        // The offset of the last seek is where the program began to read the section; every later
        // offset is measured against it.
        size_t marker = (size_t)source.lastSeek;
        size_t sectionEnd = std::min(bytes.size(), marker + (size_t)SectionCapacity);
        size_t nul = bytes.find('\0', marker);
        // find gives npos, the largest size_t, when there is no NUL, so the minimum is then simply
        // the end of the section.
        size_t used = std::min(sectionEnd, nul);
        CheckEncoding(marker, used);

        ForEachRawLine(0, marker, [&](size_t at) {
            if (LooksLikeEntry(at) && lines.LineOf(at) != lines.LineOf(marker))
                Warn(at, "entry above the marker line is ignored");
        });
        if (nul < sectionEnd) {
            Error(nul, "a NUL byte ends the messages section here; nothing after it is read");
        }
        if (bytes.size() > marker + (size_t)SectionCapacity) {
            Error(sectionEnd, "the messages section is longer than " + std::to_string(SectionCapacity) +
                                  " bytes; the program reads no further than here");
        }
        // Looks at raw lines up to the end of the file, as the decoded data cannot show what was
        // never read. An entry whose line ends at or before used was read in full and is left to
        // the tests below.
        ForEachRawLine(marker, bytes.size(), [&](size_t at) {
            size_t end = bytes.find_first_of("\r\n", at);
            if (end == std::string::npos)
                end = bytes.size();
            if (!LooksLikeEntry(at) || end <= used)
                return;
            Error(at, at < used ? "entry is cut off by the end of what the program reads"
                                : "entry lies beyond what the program reads and is never found");
        });

        // The decoded section: its k-th separator is the k-th CR or LF byte
        // of the raw section, as escapes never make or take one.
        std::vector<size_t> rawBreaks;
        // Decoded and raw text differ in length because of escapes, so an offset in one says
        // nothing about the other. Counting line breaks is what links them.
        for (size_t i = marker; i < used; ++i)
            if (bytes[i] == '\r' || bytes[i] == '\n')
                rawBreaks.push_back(i);
        std::map<std::string, KnownEntry> known;
        for (const KnownEntry& e : KnownEntries())
            known[e.key] = e;
        // Offsets of all lines with the same key, spelled as in the file, so that repeated keys
        // can be found.
        std::map<std::string, std::vector<size_t>> keyLines;
        struct Entry {
            std::string key, text;
            size_t at;
        };
        std::vector<Entry> entries;
        const char* data = file.Data();
        size_t breaks = 0;
        for (int k = 0; k < file.Length(); ++k) {
            if (data[k] == LineSeparator) {
                ++breaks;
                continue;
            }
            // Only the first character of a line gets past this point. The line at index 0 is left
            // out, since no separator precedes it.
            if (k == 0 || data[k - 1] != LineSeparator)
                continue;
            // A separator precedes this character, so breaks is at least 1. With a 14-byte marker
            // line at offset 0, its CR and LF are bytes 14 and 15; after two separators,
            // rawBreaks[1] + 1 gives 16, the start of the next line.
            size_t at = rawBreaks[breaks - 1] + 1;
            const char* line = data + k;
            size_t n = strcspn(line, "\f");
            std::string text(line, n);
            auto startsWithKey = [](const std::string& s) {
                return s.size() > (size_t)KeyLength && std::all_of(s.begin(), s.begin() + KeyLength, IsHex) &&
                       s[KeyLength] == '=';
            };
            if (!startsWithKey(text)) {
                // A key behind blanks is worth a warning because it looks right to the eye; other
                // lines without a key, such as comments, are passed over.
                size_t first = text.find_first_not_of(" \t");
                if (first != 0 && first != std::string::npos && startsWithKey(text.substr(first)))
                    Warn(at, "line starts with blanks and is never matched; an entry must start with its key");
                continue;
            }
            std::string key(line, KeyLength);
            // Recorded before the form of the line is tested, so a malformed line still counts as
            // a repetition of its key.
            keyLines[key].push_back(at);
            if (std::any_of(key.begin(), key.end(), IsUpperHex)) {
                Error(at, "key " + key + " has uppercase digits and never matches; keys are lowercase");
                continue;
            }
            if (line[KeyLength + 1] != '"') {
                Error(at, "key " + key + " is not followed by =\" and the line is read wrongly");
                continue;
            }
            // The last quote on the line closes the text, so decoded quotes within it remain part
            // of it. If the only quote is the opening one, rfind returns that one, which is how a
            // missing end is recognized.
            size_t close = text.rfind('"');
            if (close == KeyLength + 1) {
                Error(at, "no closing quote: the translation runs on to the end of the line, line break included");
                continue;
            }
            // With an eight-digit key, 1234abcd="Yes" has its quotes at 9 and 13; the text starts
            // at 10 and is 13 - 10 = 3 characters long.
            entries.push_back({key, text.substr(KeyLength + 2, close - (KeyLength + 2)), at});
        }
        // The first line with a key is not reported; each further one is, with the number of the
        // first.
        for (auto& k : keyLines) {
            for (size_t i = 1; i < k.second.size(); ++i)
                Error(k.second[i], "key " + k.first + " also on line " + std::to_string(lines.LineOf(k.second[0])) +
                                       "; which of them the program takes is not defined");
        }
        for (const Entry& e : entries) {
            auto found = known.find(e.key);
            if (found == known.end()) {
                Error(e.at, "key " + e.key + " matches no text of the program");
                continue;
            }
            const KnownEntry& k = found->second;
            // With a repeated key the lookup might return the other line's text, and the
            // comparison would report a cut that never happened.
            if (keyLines[e.key].size() == 1) {
                // Looks the text up as the program does, with the capacity for this use. A
                // difference from the full text means the program would show less than was
                // written.
                std::string got = LookupText(file, e.key, k.capacity);
                if (got != e.text)
                    Error(e.at, "translation of " + k.label + " (" + std::to_string(e.text.size()) +
                                    " bytes) is cut to " + std::to_string(got.size()) + " bytes by the program");
            }
            CheckTranslation(k, e.text, e.at);
        }
        // The findings come from several passes over the file; sorting puts them in line order and
        // keeps the order of those on one line.
        std::stable_sort(findings.begin(), findings.end(),
                         [](const Finding& a, const Finding& b) { return a.line < b.line; });
    }
};

// A command-line text as code-page-936 bytes.
bool ToCodePage936(const std::string& text, std::string* out)
{
#ifdef _WIN32
    // On Windows the argument comes in the system's ANSI code page and goes through UTF-16, which
    // makes the result the same whatever that code page is, as long as it can hold the text.
    std::wstring wide;
    return CodePageToWide(text, CP_ACP, &wide) && WideToCodePage(wide, 936, out);
#else
    // Native command lines are UTF-8.
    return ConvertText(text, "UTF-8", "CP936", out);
#endif
}

int WriteTemplate(const std::filesystem::path& path, const std::string& text, std::ostream& err)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    if (!file.flush()) {
        err << "lngkit: cannot write " << path.string() << "\n";
        return 1;
    }
    return 0;
}

int Usage(std::ostream& err)
{
    err << "usage: lngkit template [--english] [--direction LTR|RTL] [-o FILE]\n"
           "       lngkit samples FOLDER   (writes the samples of lang/ below FOLDER)\n"
           "       lngkit check FILE\n"
           "       lngkit key KIND [CONTEXT] TEXT   (KIND: s for messages, $ for dialogs)\n";
    return 2;
}

int KeyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // The count includes the command word: three arguments mean no context, four mean that the
    // context stands before the text.
    if (args.size() != 3 && args.size() != 4)
        return Usage(err);
    const std::string& kindName = args[1];
    TranslationKind kind;
    if (kindName == "s" || kindName == "message")
        kind = TranslationKind::Message;
    else if (kindName == "$" || kindName == "dialog")
        kind = TranslationKind::Dialog;
    else if (kindName == "@")
        kind = TranslationKind::Other;
    else
        return Usage(err);
    std::string context, text;
    const std::string& raw = args.back();
    // Raw line breaks are refused because Unescape puts the text into a single line of a file,
    // where they would end it.
    if (raw.find_first_of("\r\n") != std::string::npos) {
        err << "lngkit: write line breaks in TEXT as \\n\n";
        return 2;
    }
    if ((args.size() == 4 && !ToCodePage936(args[2], &context)) || !ToCodePage936(raw, &text)) {
        err << "lngkit: the text cannot be written in code page 936\n";
        return 2;
    }
    // The key belongs to the decoded text, so the escapes typed in TEXT are resolved first: \n
    // becomes a line feed. The context is used as typed.
    out << Key(kind, args.size() == 4 ? context.c_str() : nullptr, Unescape(text)) << "\n";
    return 0;
}

}  // namespace

// The entry point for checking bytes already in memory; the findings come back in line order.
std::vector<Finding> Check(const std::string& bytes)
{
    Checker c(bytes);
    c.Run();
    return c.findings;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        return Usage(err);
    if (args[0] == "template") {
        TemplateOptions options;
        std::string output;
        for (size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--english")
                options.english = true;
            else if (args[i] == "--direction" && i + 1 < args.size())
                options.direction = args[++i];
            else if (args[i] == "-o" && i + 1 < args.size())
                output = args[++i];
            else
                return Usage(err);
        }
        std::string text = MakeTemplate(options);
        if (output.empty()) {
            out << text;
            return 0;
        }
        return WriteTemplate(output, text, err);
    }
    if (args[0] == "samples" && args.size() == 2) {
        for (const Sample& sample : Samples()) {
            std::filesystem::path path = std::filesystem::path(args[1]) / sample.path;
            // A folder that cannot be made is reported as the file that cannot be written.
            std::error_code ignored;
            std::filesystem::create_directories(path.parent_path(), ignored);
            if (int status = WriteTemplate(path, MakeTemplate(sample.options), err))
                return status;
        }
        return 0;
    }
    if (args[0] == "check" && args.size() == 2) {
        std::string bytes;
        if (!ReadWholeFile(args[1], &bytes)) {
            err << "lngkit: cannot read " << args[1] << "\n";
            return 1;
        }
        int errors = 0, warnings = 0;
        for (const Finding& f : Check(bytes)) {
            out << args[1] << ":" << f.line << ": " << (f.error ? "error: " : "warning: ") << ForDisplay(f.message, 936) << "\n";
            (f.error ? errors : warnings)++;
        }
        out << args[1] << ": " << (errors ? "failed" : "ok") << ", " << errors << " error(s), " << warnings
            << " warning(s)\n";
        return errors ? 1 : 0;
    }
    if (args[0] == "key")
        return KeyCommand(args, out, err);
    return Usage(err);
}

}  // namespace lngkit
