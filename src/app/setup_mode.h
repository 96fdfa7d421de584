#pragma once

// Setup mode; returns the exit code. Interactive: the setup dialog, the
// completion dialog, then the program group opened in the shell. Silent:
// the same choices applied without a window, then the program group opened.
int RunSetupMode();
