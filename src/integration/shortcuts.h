// Desktop, start-menu and program-group shortcuts.
#pragma once
#include "integration/options.h"

// groupPath: null, or 1024 bytes that receive the per-user group's folder.
void ApplyShortcuts(const IntegrationOptions& options, char* groupPath);
bool CreateShellLink(const char* target, const char* linkPath, const char* description);
bool SpecialFolderPath(int csidl, char* path);
