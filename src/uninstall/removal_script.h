// The removal script "Uninstall_Xqv.Bat" that deletes the executable and its
// folder once the process has ended.
#pragma once

// Writes and starts the script for the running executable (its full path),
// then ends the process with exit code 0.
// Returns only when the script cannot be written. afterWritten, when given,
// is called with context once the script is written and before it starts,
// or before the user is told that it cannot be written.
void StartRemovalScript(const char* executable, void (*afterWritten)(void*) = nullptr, void* context = nullptr);

// True when the temporary folder holds, byte for byte, the script that this
// run would write: an uninstall got that far and ended before the script
// could do its work (README.md: What a killed run leaves).
bool RemovalScriptWaiting(const char* executable);
