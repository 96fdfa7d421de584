// The one way the program deletes a file or folder. Every deletion of the
// program goes through GuardedDelete or GuardedDeleteTree below: the list's
// entries, the help index files, the list itself, the desktop and
// start-menu links, both program groups with their contents, the
// template's and the removal script's files that could not be finished.
// guarded_deletion.cpp holds the only calls that delete; a test of the
// sources fails when another appears anywhere else.
//
// A name is deleted relative to a base, the folder it belongs in, taken
// where it really lies (a shell folder may itself be a link; what counts is
// what lies below it). Nothing is deleted through a link (a reparse point:
// junction, symbolic link, mount point) on the way down from the base, and
// where the platform can tell where a file really lies, only what really
// lies where its name says. A name that is itself a link is removed as a
// link, through a handle shown to be the link and not what it leads to, or
// not at all. Each name is checked right before it goes, so what a killed
// run left is checked anew (README.md: What a killed run leaves).
#pragma once
#include <windows.h>

#include "support/platform.h"

// Real paths come from the system as 16-bit texts with a "\\?\" prefix and
// are compared in the ANSI code page, where a character may take two bytes.
enum { RealPathCapacity = 2 * PathCapacity + 16 };

typedef DWORD(WINAPI* FinalPathFn)(HANDLE, LPWSTR, DWORD, DWORD);
typedef BOOL(WINAPI* SetFileInformationFn)(HANDLE, int, LPVOID, DWORD);

struct DeletionBase {
    char folder[PathCapacity];  // ending in a backslash
    // Where the folder really lies; empty where the platform cannot tell
    // (Windows before Vista), and the attributes are then all there is.
    char real[RealPathCapacity];
    FinalPathFn finalPath;
    SetFileInformationFn setFileInformation;
    // False when nothing below the folder may be deleted: its name does not
    // fit, or the platform could tell where it lies and did not.
    bool usable;
    // The folder that entries were last found in, and whether it really
    // lies inside: entries of one folder usually follow each other.
    char wayFolder[PathCapacity];
    char wayReal[RealPathCapacity];
    bool wayInside;
};

// Takes folder as the base and finds out where it really lies; returns
// base.usable.
bool OpenDeletionBase(DeletionBase& base, const char* folder);
// Whether an open file really lies in the base folder itself (always true
// where the platform cannot tell).
bool LiesInBase(const DeletionBase& base, HANDLE file);

enum EntryVerdict {
    EntryMissing,  // nothing of the base's there: it, or a folder on its way,
                   // does not exist, or a link on its way leads elsewhere
    EntryRefused,  // it must not be touched: a link that cannot be removed
                   // alone, or a place that cannot be told
    EntryPlain,    // an ordinary file or folder inside: delete it by its path
    EntryLink      // a link inside, to be removed through handle
};

struct EntryCheck {
    EntryVerdict verdict;
    DWORD attributes;  // of path, for EntryPlain
    HANDLE handle;     // the link itself, for EntryLink
};

// entry is a name relative to the base, path the two joined.
EntryCheck CheckEntry(DeletionBase& base, const char* entry, const char* path);

// What may go with a name.
enum DeleteKind {
    // A file, an empty folder, or a link to either.
    ListedEntry,
    // A file: a folder, or a link to one, is left.
    NamedFile,
    // The same, and one that is read-only is left too.
    NamedFileAsItIs
};

enum DeleteOutcome {
    Deleted,
    NothingThere,  // missing, or lying elsewhere than its name says
    Kept,          // there and refused by the guard
    NotDeleted     // there and the system did not delete it
};

// Deletes entry, a name relative to the base, if the guard allows it. With
// a place, what was there and stays is noted as left over under it.
DeleteOutcome GuardedDelete(DeletionBase& base, const char* entry, DeleteKind kind, const char* place = nullptr);
// Deletes the file at path, a full path, with its folder as the base.
DeleteOutcome GuardedDeleteFile(const char* path);
// Deletes entry with everything in it, item by item where the guard allows
// each; what stays is noted as left over under place.
void GuardedDeleteTree(DeletionBase& base, const char* entry, const char* place);

// What deletions left that was to go, for the uninstall's message: the
// number of things, the first of them, and the places they lie in (a
// folder the user may delete whole, or the thing itself).
enum { LeftOverPlaceCount = 5 };
struct LeftOverRecord {
    unsigned long count;
    char first[PathCapacity];
    unsigned places;
    char place[LeftOverPlaceCount][PathCapacity];
};
void NoteLeftOver(const char* path, const char* place);
const LeftOverRecord& LeftOvers();
