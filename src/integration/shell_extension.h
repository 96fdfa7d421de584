// Registration of the shell extension module "xqvext.dll".
#pragma once
#include "integration/options.h"

extern const char ShellExtensionClassId[];

// Registers with flag 23 set, removes otherwise.
void ApplyShellExtension(const IntegrationOptions& options);
