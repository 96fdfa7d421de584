/*
 * Checks how a command line becomes a run mode and a silent flag, and how the program's own name
 * is first cut off its front. Both tests walk a table of literal inputs with EXPECT checks, so one
 * failing row does not hide the rows after it. The tables meet at the blanks: what SkipProgramName
 * leaves at the end of the arguments changes what ParseCommandLine makes of them.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

struct Case {
    const char* line;
    RunMode mode;
    bool silent;
};

// Gives the mode as a word, so that a failed row is readable. A new mode needs its case here: two
// modes without one would both be "?" and compare equal.
const char* Name(RunMode m)
{
    switch (m) {
    case RunMode::Uninstall: return "uninstall";
    case RunMode::Setup: return "setup";
    case RunMode::Wait: return "wait";
    case RunMode::Warning: return "warning";
    case RunMode::Clean: return "clean";
    case RunMode::Nothing: return "nothing";
    }
    return "?";
}

// The rows fit this reading: a closing "/s" is taken off first as the silent flag, even with no
// blank before it, and then the last slash left decides. So "/setup /wait" waits, and "/s /setup"
// is a setup that is not silent. With no slash left it is an uninstall; a slash before an unknown
// word gives Nothing.
const Case Cases[] = {
    {"", RunMode::Uninstall, false},
    {"   ", RunMode::Uninstall, false},
    {"-setup", RunMode::Uninstall, false},
    {"setup s", RunMode::Uninstall, false},
    {"/setup", RunMode::Setup, false},
    {"/setup /s", RunMode::Setup, true},
    {"/setup /S", RunMode::Setup, true},
    {"/s /setup", RunMode::Setup, false},
    // Alone, the silent uninstall, as deployment tools start uninstallers.
    {"/S", RunMode::Uninstall, true},
    {"/s", RunMode::Uninstall, true},
    {"  /s", RunMode::Uninstall, true},
    {"/s ", RunMode::Nothing, false},
    {"/s /s", RunMode::Nothing, true},
    {"/warning /s", RunMode::Warning, true},
    {"/setup /s ", RunMode::Nothing, false},
    {"/SETUP", RunMode::Setup, false},
    {"/Setup", RunMode::Setup, false},
    {"/setupXYZ", RunMode::Setup, false},
    {"/wait", RunMode::Wait, false},
    {"/WAITing", RunMode::Wait, false},
    {"/warning", RunMode::Warning, false},
    {"/Warning2", RunMode::Warning, false},
    {"/setup /wait", RunMode::Wait, false},
    {"/wait /setup", RunMode::Setup, false},
    {"/clean", RunMode::Clean, false},
    {"/x", RunMode::Nothing, false},
    {"/", RunMode::Nothing, false},
    {"a/b", RunMode::Nothing, false},
    {"/war", RunMode::Nothing, false},
    {"/set", RunMode::Nothing, false},
    {"/setup/s", RunMode::Setup, true},
    {"/s /s", RunMode::Nothing, true},
    {"/wait /s", RunMode::Wait, true},
    {"/sETup /S", RunMode::Setup, true},
};

TEST(ParseCommandLine, Table)
{
    for (const Case& c : Cases) {
        CommandLineChoice choice = ParseCommandLine(c.line);
        EXPECT_STREQ(Name(c.mode), Name(choice.mode)) << "'" << c.line << "'";
        EXPECT_EQ(c.silent, choice.silent) << "'" << c.line << "'";
    }
}

// What the entry point hands on of the whole process command line.
const struct {
    const char* process;
    const char* arguments;
} ProgramNameCases[] = {
    {"", ""},
    {"Uninstall.exe", ""},
    {"Uninstall.exe /setup /s", "/setup /s"},
    {"  Uninstall.exe \t /setup", "/setup"},
    {"\"C:\\Program Files\\Molvane\\Uninstall.exe\" /setup", "/setup"},
    {"C:\\\"Program Files\"\\Molvane\\Uninstall.exe /wait", "/wait"},
    {"\"C:\\Program Files\\Uninstall.exe", ""},
    {"Uninstall.exe /setup /s ", "/setup /s "},
    // Code-page 936 bytes in an unquoted name are the name's, never blanks.
    {"C:\\\xD6\xD0\xCE\xC4\\Uninstall.exe /setup", "/setup"},
    {"C:\\\x81\x40\\Uninstall.exe", ""},
    {"C:\\\xA0\xFF\xFE /x", "/x"},
};

// Blanks between name and arguments go, but those at the end stay: "/setup /s " comes through
// whole, and the mode table expects Nothing for it.
TEST(SkipProgramName, Table)
{
    for (const auto& c : ProgramNameCases)
        EXPECT_STREQ(c.arguments, SkipProgramName(c.process)) << "'" << c.process << "'";
}

}  // namespace
