// The records of a key's previous owner that setups wrote before the
// ownership record (ownership.h), read to give back what an installation
// set up then took. The stored layout is described in association_backup.cpp.
#pragma once

enum { OwnedNameCapacity = 52, OwnedPathCapacity = 96 };

// A key below HKEY_CLASSES_ROOT that the product takes over: an archive
// extension, ".rev" or a native volume.
struct OwnedKey {
    char name[OwnedNameCapacity];
    char shellNew[OwnedPathCapacity];  // its "ShellNew" sub-key; empty where none is recorded
    char backup[OwnedPathCapacity];    // "Setup\<name>" below the settings key
};

// False when a path does not fit; the key is then left alone.
bool ComposeOwnedKey(OwnedKey& key, const char* name, bool withShellNew);

// A record that holds the whole previous state is written back: the
// default value and "Content Type" with their types and bytes or absent as
// they were, the "ShellNew" key whole or deleted, and a key that did not
// exist deleted unless something else has been put into it since. False,
// with nothing done, for a record without "Layout", which holds only the
// texts, which say too little to give back.
bool GiveBackWhole(const OwnedKey& key);
// Whether the key has such a record ("Exist" marks one).
bool HasEarlierRecord(const OwnedKey& key);
// Deletes the record, but for the choice stored beside it.
void ForgetEarlierRecord(const OwnedKey& key);
