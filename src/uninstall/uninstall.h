#pragma once

// Uninstall mode. Ends the process itself once the removal script runs;
// otherwise returns the exit code: nothing was done, or the script could
// not be written.
int Uninstall();
void RemoveIntegration();
