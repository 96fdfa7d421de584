/*
 * Turns an installation folder into a list of backslash-separated entries in the target code page,
 * and checks an existing list against such a folder. Run parses the command line and calls
 * MakeList or CheckList; both put their entries through SkipReason, which asks ListEntryPath, and
 * CheckList also calls MakeList to learn what was left out. Path scanning relies on a shared
 * lead-byte table, so both set the code page before they touch an entry. Problems gather as
 * findings, and an error among them, unlike a warning, makes the exit status 1.
 */
#include "listmaker.h"

#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#endif

#include "support/platform.h"
#include "support/product_names.h"
#include "support/text.h"
#include "tool_io.h"
#include "uninstall/uninstall_list.h"

namespace fs = std::filesystem;

namespace listmaker {
namespace {

const char* const ListName = UninstallListFile;
const char* const ExecutableName = UninstallerFile;
// Made beside the executable by setup (the empty-archive templates); the
// list is made before setup ever runs, so they are listed by name.
const char* const SetupMadeFiles[] = {NativeTemplateFile, ZipTemplateFile};
// The ANSI file calls the uninstaller makes take no longer path.
const size_t AnsiPathLimit = 259;

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return s;
}

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (Lower(name) == Lower(n))
            return true;
    return false;
}

// CheckList excuses these names twice: they may be listed without existing, and may exist without
// being listed.
bool IsRunTimeFile(const std::string& entry)
{
    return IsOneOf(entry, {SetupMadeFiles[0], SetupMadeFiles[1], HelpIndexFiles[0], HelpIndexFiles[1]});
}

// The lead bytes of the target code page, for the program's scanners.
void UseCodePage(int codePage)
{
    LeadByteTable& t = LeadBytes();
#ifdef _WIN32
    CPINFO info;
    t.multiByte = GetCPInfo(codePage, &info) && info.MaxCharSize > 1;
    for (int c = 0; c < 256; ++c)
        t.isLead[c] = IsDBCSLeadByteEx(codePage, (BYTE)c) ? 1 : 0;
#else
    // The double-byte code pages of Windows; all others are single-byte.
    t.multiByte = codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
    // Code page 932 has a gap from 0xA0 to 0xDF, where bytes such as 0xB1 are whole characters;
    // the other three use one unbroken range of lead bytes.
    for (int c = 0; c < 256; ++c) {
        bool lead = codePage == 932 ? ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) : c >= 0x81 && c <= 0xFE;
        t.isLead[c] = t.multiByte && lead ? 1 : 0;
    }
#endif
}

// A name of the running system in the target code page; false when it has
// no exact form there.
bool ToTarget(const fs::path& name, int codePage, std::string* out)
{
#ifdef _WIN32
    return WideToCodePage(name.wstring(), codePage, out);
#else
    // Native file names are taken as UTF-8.
    return ConvertText(name.string(), "UTF-8", "CP" + std::to_string(codePage), out);
#endif
}

// The way back from ToTarget; on failure the output path is left untouched.
bool FromTarget(const std::string& bytes, int codePage, fs::path* out)
{
#ifdef _WIN32
    std::wstring wide;
    if (!CodePageToWide(bytes, codePage, &wide))
        return false;
    *out = fs::path(wide);
#else
    std::string utf8;
    if (!ConvertText(bytes, "CP" + std::to_string(codePage), "UTF-8", &utf8))
        return false;
    *out = fs::path(utf8);
#endif
    return true;
}

std::string FolderPrefix(const Options& options)
{
    std::string f = options.targetFolder;
    // The emptiness test must come first, since back() needs a character. An empty target becomes
    // a lone backslash.
    if (f.empty() || (f.back() != '\\' && f.back() != '/'))
        f += '\\';
    return f;
}

// Why the uninstaller would not take the entry; empty when it does.
std::string SkipReason(const std::string& entry, const Options& options)
{
    std::string prefix = FolderPrefix(options);
    // The first try gets a buffer sized for this very path, so a refusal there is put down to the
    // entry's form. Only the second try, with the fixed PathCapacity, can fail for length, which
    // lets the two reasons be told apart.
    std::vector<char> path(prefix.size() + entry.size() + 2);
    if (ListEntryPath(path.data(), path.size(), prefix.c_str(), entry.c_str())) {
        char fitted[PathCapacity];
        if (ListEntryPath(fitted, sizeof fitted, prefix.c_str(), entry.c_str()))
            return std::string();
        return "joined with " + options.targetFolder + " it exceeds the uninstaller's " +
               std::to_string(PathCapacity - 1) + "-byte paths";
    }
    return "it could name something outside the installation folder (a leading separator, a colon, or a "
           "component of dots and blanks)";
}

// A name Windows would read as another one, or not at all.
bool IsPlainWindowsName(const std::string& name)
{
    // Windows drops trailing blanks and dots, so a file listed as "notes." would be looked up as
    // "notes".
    if (name.empty() || name.back() == ' ' || name.back() == '.')
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || strchr("\\/:*?\"<>|", c))
            return false;
    return true;
}

// Gathers the entries for one MakeList call. The options and findings are references to the
// caller's objects, so they must outlive it, and errors found here are seen by the caller at once.
struct Maker {
    const Options& options;
    std::vector<std::string> entries;
    std::vector<Finding>& findings;

    void Walk(const fs::path& folder, const std::string& relative)
    {
        std::vector<fs::directory_entry> children;
        std::error_code ec;
        // The error-code forms keep an unreadable folder from throwing. Children read before the
        // error are still listed, and the error itself becomes a finding.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            children.push_back(*it);
        if (ec)
            findings.push_back({0, true, "cannot read the folder " + folder.string() + ": " + ec.message()});
        // Directory order is unspecified; sorting makes the same folder give the same list on each
        // run.
        std::sort(children.begin(), children.end(),
                  [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
        for (const fs::directory_entry& child : children) {
            std::string name;
            if (!ToTarget(child.path().filename(), options.codePage, &name) || !IsPlainWindowsName(name)) {
                findings.push_back({0, true, "the name " + child.path().string() + " has no exact form in code page " +
                                                 std::to_string(options.codePage) + " that Windows keeps"});
                // A folder skipped here is not walked either, so one finding stands for everything
                // below it.
                continue;
            }
            std::string entry = relative.empty() ? name : relative + "\\" + name;
            // Only the top level is exempt: a file of the same name in a subfolder is listed like
            // any other.
            if (relative.empty() && IsOneOf(name, {ListName, ExecutableName}))
                continue;
            // The walk comes before Add, so "docs\a.txt" precedes "docs" and the folder is empty
            // when its turn comes. A symbolic link to a folder is listed itself but not entered,
            // which also keeps link loops from recursing.
            if (child.is_directory(ec) && !child.is_symlink(ec))
                Walk(child.path(), entry);
            Add(entry);
        }
    }

    void Add(const std::string& entry)
    {
        std::string why = SkipReason(entry, options);
        if (!why.empty())
            findings.push_back({0, true, "cannot list " + entry + ": " + why});
        else
            entries.push_back(entry);
    }
};

// The list's lines with their numbers, each read by the program's reader.
struct ListLine {
    int line;
    // False for a line that has some text but gives no entry; the entry string is then empty.
    bool taken;
    std::string entry;
};

std::vector<ListLine> ReadList(const std::string& list)
{
    std::vector<ListLine> lines;
    size_t start = 0;
    for (int number = 1; start < list.size(); ++number) {
        size_t end = list.find('\n', start);
        // The line feed stays with its line; a last line without one runs to the end of the text.
        std::string raw = list.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
        start = end == std::string::npos ? list.size() : end + 1;
        ListReader reader;
        StartListReader(reader, raw.data(), raw.size());
        std::vector<char> entry(ListLineCapacity);
        // A damaged line (an empty entry) names nothing.
        bool taken = NextListEntry(reader, entry.data()) && entry[0];
        bool blank = raw.find_first_not_of(" \t\r\n") == std::string::npos;
        if (taken || !blank)
            lines.push_back({number, taken, taken ? std::string(entry.data()) : std::string()});
    }
    return lines;
}

}  // namespace

// Returns false if the findings hold any error, including one the caller had already put there.
// The list is filled even then, except when the folder itself is missing, and CheckList depends on
// that.
bool MakeList(const std::string& folder, const Options& options, std::string* list, std::vector<Finding>* findings)
{
    UseCodePage(options.codePage);
    Maker maker{options, {}, *findings};
    std::error_code ec;
    if (!fs::is_directory(fs::u8path(folder), ec)) {
        findings->push_back({0, true, folder + " is not a folder"});
        return false;
    }
    maker.Walk(fs::u8path(folder), "");
    std::set<std::string> listed;
    for (const std::string& e : maker.entries)
        listed.insert(Lower(e));
    // A template already found in the folder, in any letter case, is not added a second time.
    for (const char* name : SetupMadeFiles)
        if (!listed.count(Lower(name)))
            maker.Add(name);
    list->clear();
    for (const std::string& e : maker.entries) {
        // The prefix counts with its separator: for the target "C:\App" it is 7 bytes, so an entry
        // of 252 bytes just fits and one of 253 draws the warning. This alone does not make the
        // result false.
        if (FolderPrefix(options).size() + e.size() > AnsiPathLimit)
            findings->push_back({0, false, e + ": joined with " + options.targetFolder +
                                               " it is longer than the 259 characters Windows' ANSI file calls take"});
        *list += e + "\r\n";
    }
    return std::none_of(findings->begin(), findings->end(), [](const Finding& f) { return f.error; });
}

std::vector<Finding> CheckList(const std::string& folder, const std::string& list, const Options& options)
{
    UseCodePage(options.codePage);
    std::vector<Finding> findings;
    std::set<std::string> listed;
    // Maps each entry to its line, files as well as folders; a repeated entry keeps its latest
    // line.
    std::map<std::string, int> folderLines;  // entries seen so far, lower case
    fs::path root = fs::u8path(folder);
    for (const ListLine& l : ReadList(list)) {
        if (!l.taken) {
            findings.push_back({l.line, true, "skipped by the uninstaller: longer than 2047 bytes or holds a NUL byte"});
            continue;
        }
        const std::string& e = l.entry;
        std::string why = SkipReason(e, options);
        if (!why.empty()) {
            findings.push_back({l.line, true, "skipped by the uninstaller: " + e + ": " + why});
            continue;
        }
        if (IsOneOf(e, {ListName, ExecutableName}))
            findings.push_back({l.line, false, e + " is removed by the uninstaller itself; listing it does nothing"});
        // An earlier entry that holds this one goes a pass later.
        std::string lower = Lower(e);
        for (const char* p = lower.c_str(); *p; p = NextChar(p)) {
            if (!IsPathSeparator(*p))
                continue;
            auto earlier = folderLines.find(std::string(lower.c_str(), p));
            if (earlier != folderLines.end())
                findings.push_back({earlier->second, false, "folder " + std::string(e, 0, (size_t)(p - lower.c_str())) +
                                                                " is listed before its contents (line " +
                                                                std::to_string(l.line) + "): one more pass"});
        }
        folderLines[lower] = l.line;
        listed.insert(lower);
        // The entry as a path of the running system.
        fs::path path = root;
        // Goes false once a component has no form on the running system, and stays so; the entry
        // is then reported as not existing.
        bool named = true;
        const char* component = e.c_str();
        for (const char* p = e.c_str();; p = NextChar(p)) {
            // The end of the string is handled inside the loop because the last component must be
            // converted and joined before leaving. Joining piece by piece gives the path the
            // running system's own separators.
            if (*p == '\0' || IsPathSeparator(*p)) {
                fs::path part;
                named = named && FromTarget(std::string(component, p), options.codePage, &part);
                path /= part;
                if (*p == '\0')
                    break;
                component = p + 1;
            }
        }
        std::error_code ec;
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // existing.
        if (!IsRunTimeFile(e) && (!named || !fs::exists(fs::symlink_status(path, ec))))
            findings.push_back({l.line, true, e + " does not exist"});
        if (FolderPrefix(options).size() + e.size() > AnsiPathLimit)
            findings.push_back({l.line, false, e + ": joined with " + options.targetFolder +
                                                   " it is longer than the 259 characters Windows' ANSI file calls take"});
    }
    // What is there but not listed stays, and so do the folders holding it.
    std::string made;
    // Just the entries of this second pass are used; its result and findings are dropped.
    std::vector<Finding> makeFindings;
    MakeList(folder, options, &made, &makeFindings);
    for (const ListLine& l : ReadList(made))
        if (l.taken && !listed.count(Lower(l.entry)) && !IsRunTimeFile(l.entry))
            findings.push_back({0, true, "not listed: " + l.entry + "; it and the folders holding it stay"});
    // Findings without a line (0) come first. Order warnings are pushed while a later line is
    // being read, so sorting is needed; being stable, it keeps findings of one line in the order
    // they were made.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return findings;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    Options options;
    std::vector<std::string> rest;
    std::string output;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option given last, without its value, falls through to the plain arguments and is
        // counted as one of them.
        if (args[i] == "--codepage" && i + 1 < args.size())
            options.codePage = std::atoi(args[++i].c_str());
        else if (args[i] == "--target" && i + 1 < args.size())
            options.targetFolder = args[++i];
        else if (args[i] == "-o" && i + 1 < args.size())
            output = args[++i];
        else
            rest.push_back(args[i]);
    }
    // The first plain argument decides, even after options, so a folder that is itself called
    // "check" has to be written as "./check".
    bool check = !rest.empty() && rest[0] == "check";
    if (check)
        rest.erase(rest.begin());
    if (rest.empty() || rest.size() > (check ? 2u : 1u) || (check && !output.empty())) {
        err << "usage: listmaker [--codepage N] [--target FOLDER] FOLDER [-o LIST]\n"
               "       listmaker check [--codepage N] [--target FOLDER] FOLDER [LIST]\n";
        return 2;
    }
    // With no list named, it is looked for, or written, inside the installation folder.
    fs::path listPath = rest.size() == 2 ? fs::u8path(rest[1]) : fs::u8path(rest[0]) / ListName;
    if (!output.empty())
        listPath = fs::u8path(output);
    std::vector<Finding> findings;
    if (check) {
        std::string list;
        if (!ReadWholeFile(listPath, &list)) {
            err << "listmaker: cannot read " << listPath.string() << "\n";
            return 1;
        }
        findings = CheckList(rest[0], list, options);
    } else {
        std::string list;
        // After any error nothing is opened, so a list already on disk stays as it was; warnings
        // do not stop the writing.
        if (MakeList(rest[0], options, &list, &findings)) {
            std::ofstream file(listPath, std::ios::binary);
            file << list;
            // A failed open or write leaves the stream in a failed state, so this one test after
            // flushing covers all three steps.
            if (!file.flush()) {
                err << "listmaker: cannot write " << listPath.string() << "\n";
                return 1;
            }
        }
    }
    int errors = 0;
    for (const Finding& f : findings) {
        out << listPath.string();
        if (f.line)
            out << ":" << f.line;
        out << ": " << (f.error ? "error: " : "warning: ") << ForDisplay(f.message, options.codePage) << "\n";
        errors += f.error;
    }
    return errors ? 1 : 0;
}

}  // namespace listmaker
