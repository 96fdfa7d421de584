#include "integration/shell_extension.h"

const char ShellExtensionClassId[] = "{5C1E7A42-3B9D-4F60-A2C8-71D4E09B6F35}";

// Filled in by the registration work.
void ApplyShellExtension(const IntegrationOptions&) {}
