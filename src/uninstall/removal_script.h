// The removal script "Uninstall_Xqv.Bat" that deletes the executable and its
// folder once the process has ended.
#pragma once

// Writes and starts the script, then ends the process with exit code 0.
// Returns only when the script cannot be written.
void StartRemovalScript();
