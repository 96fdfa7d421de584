#include "app/command_line.h"

#include "support/text.h"

CommandLineChoice ParseCommandLine(const char* commandLine)
{
    CommandLineChoice choice = {RunMode::Nothing, false};
    const char* first = nullptr;
    const char* last = nullptr;
    for (const char* p = commandLine; *p; ++p)
        if (*p == '/') {
            if (!first)
                first = p;
            last = p;
        }
    if (!first) {
        choice.mode = RunMode::Uninstall;
        return choice;
    }
    const char* switchText = last;
    if (AsciiEqualNoCase(last, "/s")) {
        choice.silent = true;
        switchText = first;
    }
    // Separate tests, as no text can begin with two of these prefixes.
    static const struct {
        char prefix[9];
        RunMode mode;
    } Switches[] = {
        {"/setup", RunMode::Setup}, {"/wait", RunMode::Wait}, {"/warning", RunMode::Warning}, {"/clean", RunMode::Clean}};
    for (const auto& s : Switches)
        if (AsciiStartsWithNoCase(switchText, s.prefix))
            choice.mode = s.mode;
    return choice;
}

static bool IsBlank(char c) { return c != '\0' && (unsigned char)c <= ' '; }

const char* SkipProgramName(const char* processCommandLine)
{
    const char* p = processCommandLine;
    while (IsBlank(*p))
        ++p;
    bool quoted = false;
    for (; *p && (quoted || !IsBlank(*p)); ++p)
        if (*p == '"')
            quoted = !quoted;
    while (IsBlank(*p))
        ++p;
    return p;
}
