// What the list passes could not delete, told to the user.
#pragma once
#include <windows.h>

#include "support/platform.h"
#include "uninstall/entry_guard.h"

// Gathers the entries that the last pass found still there. One that was to
// go (held open, access denied) is named in the manual-deletion message;
// several name the installation folder. What stays on purpose is not: a
// listed folder that still holds something (the user's own files, or
// entries named themselves), the running executable and the list, which go
// later, and whatever the link check keeps.
class LeftOverReport {
public:
    LeftOverReport(HANDLE list, const char* executable);
    void Consider(InstallationPlace& place, const char* entry);
    // Shows the message when anything was left.
    void Show() const;

private:
    const char* executable_;
    BY_HANDLE_FILE_INFORMATION own_, list_;
    bool knowOwn_, knowList_;
    unsigned long left_;
    char first_[PathCapacity];
};
