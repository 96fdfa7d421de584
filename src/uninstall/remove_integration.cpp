/*
 * Takes back the system integration by applying an all-zero set of options and then deleting the
 * registry keys, the settings key last, because Uninstall reads its absence, together with that of
 * the uninstall entry, as the sign that this work was finished.
 */
#include "uninstall/uninstall.h"

#include <windows.h>
#include <shlobj.h>

#include "integration/associations.h"
#include "integration/doc_types.h"
#include "integration/options.h"
#include "integration/shell_extension.h"
#include "integration/shortcuts.h"
#include "registry/registry.h"
#include "support/product_names.h"

void RemoveIntegration()
{
    IntegrationOptions none;
    ZeroMemory(&none, sizeof none);
    ApplyFileAssociations(none);
    // SHCNF_FLUSH makes the call wait until the notification has been delivered.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, NULL, NULL);
    ApplyShellExtension(none);
    ApplyShortcuts(none, NULL);
    DeleteRegKeyTree(HKEY_CLASSES_ROOT, ArchiveDocType);
    DeleteRegKeyTree(HKEY_CLASSES_ROOT, ZipDocType);
    DeleteRegKeyTree(HKEY_CLASSES_ROOT, RecoveryDocType);
    // Its record lives below the settings key, which goes last
    // (README.md: What a killed run leaves).
    GiveBackRecoveryExtension();
    RemoveUninstallEntry();
    DeleteRegKey(HKEY_LOCAL_MACHINE, AppPathKey);
    DeleteRegKeyTree(HKEY_CURRENT_USER, "");
}
