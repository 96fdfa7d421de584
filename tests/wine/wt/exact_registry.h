// The registry as the program's copies of another program's values see it:
// through the wide calls on the NT family, whose registry holds UTF-16, and
// through the narrow calls on the 95 family, whose registry is ANSI. Key
// paths and value names are UTF-8 here on either family (key paths in lower
// case, as Snapshot lists them); data is as those calls give it, so a text
// is UTF-16 on the NT family and ANSI bytes on the 95 family.
#pragma once
#include <windows.h>

#include <string>

#include "wine/wt/registry_snapshot.h"

namespace wt {

RegSnapshot ExactSnapshot(HKEY root, const std::string& path);
bool ExactRead(HKEY root, const std::string& path, const std::string& name, RegValue* out);
// Stores the bytes as given, with no terminator added; creates the key.
bool ExactPut(HKEY root, const std::string& path, const std::string& name, DWORD type, const std::string& bytes);
bool ExactCreateKey(HKEY root, const std::string& path);
bool ExactKeyExists(HKEY root, const std::string& path);
// Deletes the key and everything below it, whatever its names hold.
void ExactDeleteTree(HKEY root, const std::string& path);

// A UTF-8 text as such a call stores it, without terminator: UTF-16 on the
// NT family, the ANSI code page's bytes on the 95 family.
std::string Stored(const std::string& utf8);
// The same with its terminator, as a REG_SZ value holds it.
RegValue StoredSz(const std::string& utf8);
// A text of the ANSI code page (as the program holds its own texts) as
// such a call reads it back once it was written through the narrow calls.
std::string StoredFromAnsi(const std::string& ansi);
// The ANSI code page's text that the narrow calls read from data stored
// as such a call gives it: a lossy conversion on the NT family for the
// string types, the bytes themselves otherwise.
std::string NarrowView(const RegValue& value);
// The length of a name as such a call counts it: UTF-16 units on the NT
// family, ANSI bytes on the 95 family.
size_t CallNameLength(const std::string& utf8);
// True when the ANSI code page of the run holds every character of the
// text, so that the narrow calls keep it.
bool InAnsiCodePage(const std::string& utf8);
std::string Utf8FromAnsi(const std::string& ansi);

}  // namespace wt
