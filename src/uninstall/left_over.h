// What the list passes could not delete, told to the user.
#pragma once
#include <windows.h>

#include "uninstall/entry_guard.h"
#include "uninstall/uninstall_list.h"

// After the last pass, reads the list once more. An entry still there that
// was to go (held open, access denied) is named in the manual-deletion
// message; several name the installation folder. What stays on purpose is
// not: a listed folder that still holds something (the user's own files,
// or entries named themselves), the running executable and the list, which
// go later, and whatever the link check kept.
void ReportLeftOver(HANDLE list, ListSource read, InstallationPlace& place, const char* executable);
