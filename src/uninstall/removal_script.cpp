#include "uninstall/removal_script.h"

// Filled in by the uninstall work.
void StartRemovalScript() {}
