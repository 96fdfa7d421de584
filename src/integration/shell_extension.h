// Registration of the shell extension module "xqvext.dll".
#pragma once
#include "integration/options.h"

extern const char ShellExtensionClassId[];

// Registers with flag 23 set; otherwise gives back what the ownership
// record holds of it.
void ApplyShellExtension(const IntegrationOptions& options);
// What a setup of the earlier layout registered, while its server names a
// module of this installation.
void RemoveEarlierShellExtension();
