// The product's document types, application path and uninstall entry.
#pragma once

void RegisterAppPath();
void RegisterDocumentTypes();
void RegisterUninstallEntry();
// What a setup of the earlier layout registered of these, where it names
// this installation: the document types, ".rev" back to its recorded
// previous owner, the uninstall entry's values (and its key unless another
// program keeps a sub-key below it), the application path.
void RemoveEarlierDocumentTypes();
