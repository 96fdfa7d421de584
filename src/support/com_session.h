// COM on the program's one thread, started where it is first needed and
// ended once at the end, so that a run that needs none of it loads none.
#pragma once

// The single-threaded apartment of OleInitialize, which the dialogs'
// controls and their shell calls live in; called before the first dialog.
void StartComForDialogs();
// What the shell calls need (a shell link written, the shell asked to open
// or delete something): the apartment started already, else the
// multithreaded one.
void StartCom();
// Ends what was started; nothing when nothing was.
void EndCom();
