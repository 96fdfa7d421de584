#include "uninstall/uninstall.h"

#include <windows.h>
#include <shlobj.h>

#include "integration/options.h"
#include "integration/ownership.h"

void RemoveIntegration()
{
    OpenOwnership(false);
    GiveBackKey(HKEY_CLASSES_ROOT, "");
    GiveBackKey(HKEY_LOCAL_MACHINE, "");
    GiveBackFiles("");
    RemoveEarlierIntegration();
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, NULL, NULL);
    // The record goes last (README.md: What a killed run leaves).
    DeleteOwnership();
}
