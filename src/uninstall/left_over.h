// What the uninstall could not delete, told to the user.
#pragma once
#include <windows.h>

#include "support/guarded_deletion.h"
#include "support/platform.h"

// Gathers what the last pass found still there, besides what the guard
// noted on the way (links of the shell folders, the program groups and
// their contents, the help index files). One thing left is named in the
// manual-deletion message; more name the places they lie in: the
// installation folder, a program group, a link. What stays on purpose is
// not named: a listed folder that still holds something (the user's own
// files, or entries named themselves), the running executable and the list,
// which go later, and whatever lies behind a link on an entry's way.
class LeftOverReport {
public:
    LeftOverReport(HANDLE list, const char* executable);
    void Consider(DeletionBase& base, const char* entry);
    // The installation folder, the place of what the list names.
    const char* Folder() const { return folder_; }
    // Shows the message when anything was left.
    void Show() const;

private:
    BY_HANDLE_FILE_INFORMATION own_, list_;
    bool knowOwn_, knowList_;
    char folder_[PathCapacity];
};
