// The record of what this installation wrote: every value it set or
// deleted in a key below HKEY_CLASSES_ROOT or HKEY_LOCAL_MACHINE with what
// was there before, the keys it made, the links and folders it made, and
// the folder it belongs to. Every write of the integration goes through it,
// and every removal and give-back asks it: an uninstall takes away only
// what the record says this installation wrote, and only while it still
// holds that. The stored layout is described in ownership.cpp.
#pragma once
#include <windows.h>

// Finds this installation's record; with create, makes it where none is.
// False without one (no record, or the folder cannot be known). The folder
// is known afterwards either way, for NamesThisInstallation.
bool OpenOwnership(bool create);
// Whether an integration of this installation may still be there: its
// record, or one an earlier layout left (the user's settings with no other
// installation's record beside them, or an uninstall entry naming it).
bool IntegrationLeft();
// Whose program the uninstall entry's command names: 1 this installation's,
// -1 another's, 0 none (no entry).
int UninstallEntryOwner();

// Records the value's present state as its previous owner's, unless the
// record says this installation wrote what it holds, then sets it (data
// null: deletes it). False, with nothing changed, when it cannot be
// recorded whole.
bool TakeValue(HKEY root, const char* key, const char* name, DWORD type, const void* data, DWORD size);
bool TakeString(HKEY root, const char* key, const char* name, const char* text);
// Takes every value of the key away, each recorded as above.
void TakeAwayValues(HKEY root, const char* key);
// Gives back everything the record holds for the key and the keys below
// it; "" for the whole root.
void GiveBackKey(HKEY root, const char* key);

// Where the record says this installation wrote the key's default value
// and another program has written it since, drops what the record holds
// for the key and below it, giving nothing back: all of it is that
// program's now.
void ForgetIfTakenSince(HKEY root, const char* key);

enum MadeFile { MadeLink = 1, MadeFolder = 2 };
// Records a link or folder about to be made; false when it cannot be.
bool RecordFile(const char* path, MadeFile kind);
// Deletes the recorded links still leading into this installation, and
// then the recorded folders left empty, at path or below it ("" for all).
void GiveBackFiles(const char* path);

// Removes the folder if it is empty; true when it is gone or no folder.
bool RemoveEmptyFolder(const char* path);

// The text is a path in this installation's folder, or a command that
// starts with one in quotes.
bool NamesThisInstallation(const char* text);
// The value is such a text.
bool ValueNamesThisInstallation(HKEY root, const char* key, const char* name);

// Deletes the record, and the user's settings unless another installation
// still has a record.
void DeleteOwnership();
