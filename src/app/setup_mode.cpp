#include "app/setup_mode.h"

// Filled in by the setup-dialog work; until then setup mode does nothing.
void RunSetupMode() {}
