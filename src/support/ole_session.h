// OLE on the program's one thread, started where it is first needed (a
// shell link written, the shell asked to open something, the dialogs shown)
// and ended once at the end, so that a run that needs none of it loads none.
#pragma once

void StartOle();
// Ends what StartOle started; nothing when it was not started.
void EndOle();
