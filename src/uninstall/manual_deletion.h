// The manual-deletion message: uninstalling has finished, and what is named
// is left for the user to delete by hand.
#pragma once

// Message 5105, a line feed and message 5106 with the path, under caption
// 5104; an OK button only.
void ShowManualDeletionMessage(const char* path);
// The same, naming the running executable (the "/warning" run).
void ShowExecutableLeftMessage();
