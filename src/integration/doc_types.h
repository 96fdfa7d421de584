// The product's document types, application path and uninstall entry.
#pragma once

void RegisterAppPath();
void RegisterDocumentTypes();
void RegisterUninstallEntry();
