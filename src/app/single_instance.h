// One setup or uninstall at a time within a logon session.
#pragma once

// True when this process is now the running instance. False when another
// one runs: its window has then been brought to the front, and this process
// must change nothing. The claim lasts until the process ends.
bool ClaimSingleInstance();
