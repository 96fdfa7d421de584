// The command-line rules of the entry point, as a pure function.
#pragma once

enum class RunMode { Uninstall, Setup, Wait, Warning, Clean, Nothing };

struct CommandLineChoice {
    RunMode mode;
    bool silent;
};

// commandLine is the argument text WinMain receives (program name skipped).
CommandLineChoice ParseCommandLine(const char* commandLine);

// The argument text of a whole process command line: leading blanks, the
// program name (quoted, in parts or not at all) and the blanks behind it
// skipped. Every byte up to the blank is the name's, whatever the code page.
const char* SkipProgramName(const char* processCommandLine);
