#pragma once

// Setup dialog, completion dialog, then the program group opened in the shell.
void RunSetupMode();
