// The manual-deletion message: uninstalling has finished, and what is named
// is left for the user to delete by hand.
#pragma once

// IDS_UNINSTALL_DONE, a line feed and IDS_DELETE_BY_HAND with the path,
// under the caption IDS_UNINSTALL_CAPTION; an OK button only.
// Set once the message was shown, or would have been in a silent run.
extern bool ManualDeletionNamed;
void ShowManualDeletionMessage(const char* path);
// The same, naming the running executable (the "/warning" run).
void ShowExecutableLeftMessage();
