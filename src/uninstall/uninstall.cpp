#include "uninstall/uninstall.h"

// Filled in by the uninstall work; until then uninstall mode does nothing.
void Uninstall() {}
void RemoveIntegration() {}
