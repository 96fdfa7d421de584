#include "integration/shortcuts.h"

// Filled in by the shortcuts work.
void ApplyShortcuts(const IntegrationOptions&, char*) {}
bool CreateShellLink(const char*, const char*, const char*) { return false; }
bool SpecialFolderPath(int, char*) { return false; }
bool DeleteFolderTree(char*) { return false; }
