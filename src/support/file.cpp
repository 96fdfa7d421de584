#include "support/file.h"

#include "support/error_tally.h"
#include "support/text.h"

static size_t WideLength(const WCHAR* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

bool File::Open(const char* fileName, const WCHAR* wide, bool shareWrite, bool update)
{
    notFound = 0;
    if (TextLength(fileName) >= PathCapacity || (wide && WideLength(wide) >= PathCapacity))
        return false;
    DWORD access = GENERIC_READ | (update ? GENERIC_WRITE : 0);
    DWORD share = FILE_SHARE_READ | (shareWrite ? FILE_SHARE_WRITE : 0);
    HANDLE h;
    // Without a wide name the family does not matter and is not asked.
    if (wide && wide[0] && NtFamily())
        h = CreateFileW(wide, access, share, NULL, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    else
        h = CreateFileA(fileName, access, share, NULL, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            notFound = 1;
        return false;
    }
    // Reopening a File that is still open would leak the earlier handle.
    Close();
    handle = h;
    if (wide)
        CopyWide((char16_t*)wideName, (const char16_t*)wide);
    CopyText(name, sizeof name, fileName);
    return true;
}

int File::ReadOnce(void* buffer, int size)
{
    DWORD got = 0;
    if (ReadFile(handle, buffer, (DWORD)size, &got, NULL))
        return (int)got;
    // Console and pipe handles refuse large reads.
    DWORD type = GetFileType(handle);
    // The second try asks for 20000 bytes at most, so a caller may get fewer than it wanted before
    // the end.
    if ((type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) && size > 20000) {
        got = 0;
        return ReadFile(handle, buffer, 20000, &got, NULL) ? (int)got : -1;
    }
    return -1;
}

int File::Read(void* buffer, int size)
{
    int n = ReadOnce(buffer, size);
    ErrorTally& tally = TheErrorTally();
    while (n == -1 && tally.ShouldRetryRead(name))
        n = ReadOnce(buffer, size);
    if (n == -1)
        tally.NoteReadFailure(name);
    return n;
}

// 0xFFFFFFFF is also a valid low half, as at position 0x1FFFFFFFF, so the last error decides.
static bool PointerMoveFailed(DWORD low) { return low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR; }

bool File::Seek(int64_t offset, DWORD method)
{
    if (!IsOpen())
        return true;
    // Offset 0x100000005 splits into high 1 and low 5; -1 gives -1 and 0xFFFFFFFF.
    LONG high = (LONG)(offset >> 32);
    return !PointerMoveFailed(SetFilePointer(handle, (LONG)(offset & 0xFFFFFFFF), &high, method));
}

int64_t File::Tell()
{
    LONG high = 0;
    DWORD low = SetFilePointer(handle, 0, &high, FILE_CURRENT);
    if (PointerMoveFailed(low)) {
        TheErrorTally().NoteSeekFailure(name);
        return -1;
    }
    return (int64_t)(((uint64_t)(DWORD)high << 32) | low);
}

bool File::Close()
{
    if (!IsOpen())
        return true;
    BOOL closed = CloseHandle(handle);
    if (!closed)
        TheErrorTally().NoteCloseFailure(name);
    // Cleared even after a failed close, so the destructor does not close the handle again.
    handle = INVALID_HANDLE_VALUE;
    return closed != 0;
}
