#pragma once

#include "integration/options.h"

// Setup mode. Interactive: the setup dialog, the completion dialog, then the
// program group opened in the shell. Silent: the same choices applied
// without a window, then the program group opened.
void RunSetupMode();

// What confirming the setup dialog does, for the record it collected or the
// one a silent setup takes: store it, apply it (which fills
// ProgramGroupPath when a group is made) and register the uninstall entry.
void ApplySetupChoices(const IntegrationOptions& options);
