// Windows-facing utilities: code-page queries, version and module paths.
#pragma once
#include <stddef.h>

enum { PathCapacity = 1024 };

void InitLeadByteTable();
unsigned NtMajorVersion();
int CompareNoCase(const char* a, const char* b);

// Full path of the running executable into a 1024-byte buffer.
bool ModulePath(char* path);
// The running executable's path with its file name replaced by name; false
// (and nothing usable in path) when it does not fit.
bool SiblingPath(char* path, const char* name);

// A function of kernel32 that not every Windows has; null where it lacks it.
// The probe build hides those that MOLVANE_HIDDEN_EXPORTS names, so that
// the tests run what older systems run: Wine exports them whatever version
// it reports, and no other way makes a call missing there.
void* KernelExport(const char* name);

// How often NtMajorVersion asked the system; lets tests see the cache work.
unsigned NtVersionQueries();
