// One setup or uninstall at a time within a logon session.
#pragma once

// True when this process is now the running instance, waiting up to waitMs
// for another one to end. False when another one still runs: this process
// must change nothing. The claim lasts until the process ends. Shows
// nothing, so a run without any window can make it.
bool ClaimSingleInstance(unsigned long waitMs);
// Brings the window of the instance that holds the claim to the front;
// false when it has none the user could act on (it runs without a window,
// or it is no instance of this program at all).
bool BringClaimHolderToFront();
