// Keeps the uninstall inside its folder. A name from the list is only
// deleted when no folder on its way down from the installation folder is a
// link (a reparse point: junction, symbolic link, mount point) and, where
// the platform can tell where a file really lies, when it really lies where
// its name says. A name that is itself a link is removed as a link, through
// a handle shown to be the link and not what it leads to, or not at all.
#pragma once
#include <windows.h>

#include "support/platform.h"

// Real paths come from the system as 16-bit texts with a "\\?\" prefix and
// are compared in the ANSI code page, where a character may take two bytes.
enum { RealPathCapacity = 2 * PathCapacity + 16 };

typedef DWORD(WINAPI* FinalPathFn)(HANDLE, LPWSTR, DWORD, DWORD);
typedef BOOL(WINAPI* SetFileInformationFn)(HANDLE, int, LPVOID, DWORD);

struct InstallationPlace {
    char folder[PathCapacity];  // the installation folder, ending in a backslash
    // Where the folder really lies; empty where the platform cannot tell
    // (Windows before Vista), and the attributes are then all there is.
    char real[RealPathCapacity];
    FinalPathFn finalPath;
    SetFileInformationFn setFileInformation;
    // The folder that entries were last found in, and whether it really
    // lies inside: entries of one folder usually follow each other.
    char wayFolder[PathCapacity];
    char wayReal[RealPathCapacity];
    bool wayInside;
};

// Finds out where the folder (place.folder, set by the caller) really lies,
// with its list open. False when the platform places the list elsewhere
// than the folder: the folder is then not to be used.
bool LocateInstallation(InstallationPlace& place, HANDLE list);

enum EntryVerdict {
    EntryMissing,  // it, or a folder on its way, does not exist
    EntryRefused,  // it must not be touched: a link on its way, a link that
                   // cannot be removed alone, or a place that cannot be told
    EntryPlain,    // an ordinary file or folder inside: delete it by its path
    EntryLink      // a link inside, to be removed through handle
};

struct EntryCheck {
    EntryVerdict verdict;
    DWORD attributes;  // of path, for EntryPlain
    HANDLE handle;     // the link itself, for EntryLink
};

// entry is a name relative to the installation folder, path the two joined.
EntryCheck CheckEntry(InstallationPlace& place, const char* entry, const char* path);

// Removes the link that check.handle holds and closes the handle.
bool RemoveLink(const InstallationPlace& place, HANDLE link);
