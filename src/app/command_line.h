// The command-line rules of the entry point, as a pure function.
#pragma once

enum class RunMode { Uninstall, Setup, Wait, Warning, Clean, Nothing };

struct CommandLineChoice {
    RunMode mode;
    bool silent;
};

// commandLine is the argument text WinMain receives (program name skipped).
CommandLineChoice ParseCommandLine(const char* commandLine);
