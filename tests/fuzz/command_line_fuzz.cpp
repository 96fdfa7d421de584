// The command-line rules on arbitrary argument texts, against a plain
// restatement of them: the mode and the silent flag must agree, and the
// parser must never read beyond the terminator (AddressSanitizer).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "app/command_line.h"

static std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return s;
}

static CommandLineChoice Expected(const std::string& line)
{
    size_t first = line.find('/');
    if (first == std::string::npos)
        return {RunMode::Uninstall, false};
    size_t last = line.rfind('/');
    bool silent = Lower(line.substr(last)) == "/s";
    std::string chosen = Lower(line.substr(silent ? first : last));
    auto begins = [&](const char* prefix) { return chosen.compare(0, strlen(prefix), prefix) == 0; };
    // The silent switch alone is the silent uninstall.
    RunMode mode = silent && first == last ? RunMode::Uninstall
                   : begins("/setup")      ? RunMode::Setup
                   : begins("/warning")    ? RunMode::Warning
                   : begins("/wait")       ? RunMode::Wait
                   : begins("/clean")      ? RunMode::Clean
                                           : RunMode::Nothing;
    return {mode, silent};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The text ends at its first NUL, as the one WinMain receives does; it
    // sits in a buffer of exactly its size so any over-read is caught.
    size_t n = strnlen((const char*)data, size);
    char* line = (char*)malloc(n + 1);
    memcpy(line, data, n);
    line[n] = '\0';
    CommandLineChoice got = ParseCommandLine(line);
    CommandLineChoice want = Expected(std::string(line, n));
    if (got.mode != want.mode || got.silent != want.silent)
        __builtin_trap();
    free(line);
    return 0;
}
