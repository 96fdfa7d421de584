#include "support/code_page.h"

#include <windows.h>

#include "support/platform.h"

static bool Fail(char* out, size_t capacity)
{
    if (capacity)
        out[0] = '\0';
    return false;
}

bool ConvertExactly(unsigned fromCodePage, unsigned toCodePage, const char* text, char* out, size_t capacity)
{
    // A narrow path of up to 1023 bytes is never more than 1023 characters.
    WCHAR wide[PathCapacity];
    WCHAR back[PathCapacity];
    if (capacity == 0 || capacity > 0x7FFFFFFF)
        return Fail(out, capacity);
    int units = MultiByteToWideChar(fromCodePage, MB_ERR_INVALID_CHARS, text, -1, wide, PathCapacity);
    if (units == 0)
        return Fail(out, capacity);
    BOOL usedDefault = FALSE;
    int bytes;
    // The 95 family and NT 4 know no WC_NO_BEST_FIT_CHARS and are asked
    // again without it; the way back below catches a look-alike there all
    // the same.
    for (DWORD flags = WC_NO_BEST_FIT_CHARS;; flags = 0) {
        bytes = WideCharToMultiByte(toCodePage, flags, wide, units, out, (int)capacity, NULL, &usedDefault);
        if (bytes != 0 || flags == 0 || GetLastError() != ERROR_INVALID_FLAGS)
            break;
    }
    if (bytes == 0 || usedDefault)
        return Fail(out, capacity);
    int backUnits = MultiByteToWideChar(toCodePage, MB_ERR_INVALID_CHARS, out, bytes, back, PathCapacity);
    if (backUnits != units)
        return Fail(out, capacity);
    for (int i = 0; i < units; ++i)
        if (back[i] != wide[i])
            return Fail(out, capacity);
    return true;
}

void CodePageLeadBytes(unsigned codePage, LeadByteTable& table)
{
    CPINFO info;
    ZeroMemory(&table, sizeof table);
    if (!GetCPInfo(codePage, &info))
        return;
    table.multiByte = info.MaxCharSize > 1 ? 1 : 0;
    for (int range = 0; range + 1 < MAX_LEADBYTES && info.LeadByte[range]; range += 2)
        for (int c = info.LeadByte[range]; c <= info.LeadByte[range + 1]; ++c)
            table.isLead[c] = 1;
}
