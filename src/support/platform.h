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

// How often NtMajorVersion asked the system; lets tests see the cache work.
unsigned NtVersionQueries();
