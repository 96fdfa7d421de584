#include "uninstall/uninstall.h"

#include <windows.h>
#include <shlobj.h>

#include "integration/options.h"
#include "integration/ownership.h"

void RemoveIntegration()
{
    // An installation with a record was set up by it alone: a setup finding
    // the earlier layout's integration removes that before it records.
    if (OpenOwnership(false)) {
        GiveBackKey(HKEY_CLASSES_ROOT, "");
        GiveBackKey(HKEY_LOCAL_MACHINE, "");
        GiveBackFiles("");
    } else {
        RemoveEarlierIntegration();
    }
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, NULL, NULL);
    // The record goes last (README.md: What a killed run leaves).
    DeleteOwnership();
}
