// The exit codes of Uninstall.exe, one for each way a setup or uninstall
// ends, so that an installer can tell them apart (README.md has the table).
#pragma once

enum ExitCode {
    // Done, or declined by the user; also the service switches.
    ExitDone = 0,
    // Another setup or uninstall held the one-at-a-time claim.
    ExitClaimHeld = 1,
    // The setup dialog could be made neither from the language module nor
    // from the program's own resources.
    ExitNoDialog = 2,
    // The list could not be opened (IDS_NO_LIST); nothing was changed.
    ExitNoList = 3,
    // The removal script could not be written or started; the user was
    // told what is left (IDS_UNINSTALL_DONE and IDS_DELETE_BY_HAND).
    ExitNoScript = 4,
    // Its own path names no file exactly or does not fit
    // (IDS_UNUSABLE_FOLDER); nothing was changed.
    ExitUnusableFolder = 5,
    // A silent uninstall left files or links it could not remove, which the
    // interactive one names (IDS_DELETE_BY_HAND); the rest was removed.
    ExitLeftOver = 6,
};
