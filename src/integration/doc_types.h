// The product's document types, application path and uninstall entry.
#pragma once

void RegisterAppPath();
void RegisterDocumentTypes();
void RegisterUninstallEntry();
// Uninstall: ".rev" back to its recorded previous owner while it still
// names the product's recovery-volume type; the uninstall entry's values,
// and its key unless another program keeps a sub-key below it.
void GiveBackRecoveryExtension();
void RemoveUninstallEntry();
