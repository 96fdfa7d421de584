// Only system code from the system folder: a DLL planted beside the
// executable (the installation folder, which an installer, an archive or a
// download may fill) or in the current folder is never loaded.
#pragma once
#include <windows.h>

// At process entry, before anything else is loaded.
void RestrictDllSearch();
// A DLL of the system folder, by its full path, its own imports looked for
// there first; null when it cannot be loaded.
HMODULE LoadSystemLibrary(const char* name);
