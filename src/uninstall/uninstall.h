#pragma once

// Uninstall mode. Ends the process itself once the removal script runs;
// returns when nothing was done or the script could not be written.
void Uninstall();
void RemoveIntegration();
