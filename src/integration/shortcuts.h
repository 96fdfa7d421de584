// Desktop, start-menu and program-group shortcuts.
#pragma once
#include "integration/options.h"

// Makes the chosen links, each recorded first, and gives back the others.
// groupPath: null, or 1024 bytes that receive the per-user group's folder.
void ApplyShortcuts(const IntegrationOptions& options, char* groupPath);
bool CreateShellLink(const char* target, const char* linkPath, const char* description);
// The link leads to a file of this installation (NamesThisInstallation).
bool LinkLeadsHere(const char* linkPath);
// The links a setup of the earlier layout made, where they lead into this
// installation, and their program groups once empty.
void RemoveEarlierShortcuts();
bool SpecialFolderPath(int csidl, char* path);
