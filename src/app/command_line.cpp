/*
 * Picks the run mode and the silent flag from an argument text, and finds where that text starts
 * in a whole process command line.
 */
#include "app/command_line.h"

#include "support/product_names.h"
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
    // Without the silent switch the last slash decides: "/setup /clean" gives Clean, and "/setup
    // C:/x" gives Nothing, as "/x" matches no prefix.
    const char* switchText = last;
    if (AsciiEqualNoCase(last, MOLVANE_SILENT_SWITCH)) {
        choice.silent = true;
        switchText = first;
        if (first == last)
            choice.mode = RunMode::Uninstall;
    }
    // Separate tests, as no text can begin with two of these prefixes; they
    // stand in the order of the modes they choose.
    static const char Prefixes[][9] = {"/setup", "/wait", "/warning", "/clean"};
    for (int i = 0; i < 4; ++i)
        if (AsciiStartsWithNoCase(switchText, Prefixes[i]))
            choice.mode = (RunMode)((int)RunMode::Setup + i);
    return choice;
}

// The cast keeps bytes from 0x80 up, negative in a signed char, from counting as blanks.
static bool IsBlank(char c) { return c != '\0' && (unsigned char)c <= ' '; }

const char* SkipProgramName(const char* processCommandLine)
{
    const char* p = processCommandLine;
    while (IsBlank(*p))
        ++p;
    bool quoted = false;
    // The blank in a quoted "a b.exe" stays in the name; an unclosed quote takes all the rest.
    for (; *p && (quoted || !IsBlank(*p)); ++p)
        if (*p == '"')
            quoted = !quoted;
    while (IsBlank(*p))
        ++p;
    return p;
}
