// An open file of the system, for reading (or updating) with 64-bit
// positions. Owns its handle.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "support/platform.h"

class File {
public:
    File() : handle(INVALID_HANDLE_VALUE), notFound(0)
    {
        name[0] = '\0';
        wideName[0] = 0;
    }
    virtual ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing file. wide (may be null) is used instead of name on
    // the NT family. A name that does not fit the object is refused.
    // The wide name is for names the ANSI code page lacks; the loader passes none.
    bool Open(const char* fileName, const WCHAR* wide, bool shareWrite, bool update);
    // One ReadFile; bytes read, 0 at the end, -1 on failure.
    int ReadOnce(void* buffer, int size);
    // As ReadOnce; a failure is reported to the error tally.
    int Read(void* buffer, int size);
    bool Seek(int64_t offset, DWORD method);
    int64_t Tell();
    bool Close();

    bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }
    // 1 when the last Open found no such file.
    int NotFound() const { return notFound; }
    const char* Name() const { return name; }
    const WCHAR* WideName() const { return wideName; }

private:
    HANDLE handle;
    char name[PathCapacity];
    WCHAR wideName[PathCapacity];
    int notFound;
};
