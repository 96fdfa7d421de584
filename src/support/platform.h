// Windows-facing utilities: code-page queries, version and module paths.
#pragma once
#include <stddef.h>

enum { PathCapacity = 1024 };

void InitLeadByteTable();

// The running Windows, asked of the system once.
// The major version on the NT family, 0 on Windows 95, 98 and ME.
unsigned NtMajorVersion();
// The NT family: what every choice between the two families asks. The
// version numbers are only for the choices that change from a version on.
inline bool NtFamily() { return NtMajorVersion() != 0; }
// Windows ME (4.90) and 2000 (5.0) onward; not 95, 98 or NT 4.0.
bool MeOr2000OnWard();

int CompareNoCase(const char* a, const char* b);

// The paths the system gives the program, each into a 1024-byte buffer. On
// the NT family they are asked in UTF-16 and given in the ANSI code page
// only where that form names the same file: converted back it is the same
// name, no character replaced by a default or a best fit (which may name
// another file that exists). Otherwise, as for a path that does not fit,
// they are false and leave "" in path.
bool ExactAnsiPath(const wchar_t* wide, unsigned long length, char* path);
// The running executable.
bool ModulePath(char* path);
// The current directory.
bool CurrentFolder(char* path);
// The temporary folder, ending in a backslash.
bool TempFolder(char* path);
// The running executable's path with its file name replaced by name; false
// (and nothing usable in path) when it does not fit.
bool SiblingPath(char* path, const char* name);

// A function of kernel32 that not every Windows has; null where it lacks it.
// The probe build hides those that MOLVANE_HIDDEN_EXPORTS names, so that
// the tests run what older systems run: Wine exports them whatever version
// it reports, and no other way makes a call missing there.
void* KernelExport(const char* name);

// How often the system was asked its version; lets tests see the cache work.
unsigned NtVersionQueries();
