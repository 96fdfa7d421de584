// Scans the project's own sources for the names of calls: the checks that
// every site of a kind goes through its one mechanism read the code with
// it. Comments and string and character literals do not count.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace wt::source_scan {

// The text with comments and string and character literals blanked out.
inline std::string CodeOnly(const std::string& text)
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

inline bool IsIdentifierChar(char c) { return std::isalnum((unsigned char)c) || c == '_'; }

// Where one of the calls' names begins a word of the code ("_unlink" and "DeleteFileA"
// count, "RemoveLink" does not), one "file:line name" each.
template <typename Calls>
std::vector<std::string> CallsIn(const std::string& name, const std::string& code, const Calls& calls)
{
    std::vector<std::string> found;
    for (const char* call : calls) {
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

inline std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The found calls a line each, for a failure message.
inline std::string Listed(const std::vector<std::string>& calls)
{
    std::string list;
    for (const std::string& call : calls)
        list += "  " + call + "\n";
    return list;
}

// The C and C++ sources below root, as paths relative to it.
inline std::vector<std::filesystem::path> SourcesBelow(const std::filesystem::path& root)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".c" || ext == ".inc"))
            files.push_back(std::filesystem::relative(entry.path(), root));
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace wt::source_scan
