#include "integration/link_title.h"

#include "support/text.h"

static bool IsForbiddenInName(unsigned char c)
{
    if (c < 0x20)
        return true;
    for (const char* f = "\\/:*?\"<>|"; *f; ++f)
        if (c == (unsigned char)*f)
            return true;
    return false;
}

// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 name devices whatever
// extension follows them, and Windows ignores blanks before that extension.
static bool IsDeviceName(const char* title)
{
    size_t n = 0;
    while (title[n] && title[n] != '.')
        ++n;
    while (n > 0 && title[n - 1] == ' ')
        --n;
    if (n < 3 || n > 4 || (n == 4 && (title[3] < '1' || title[3] > '9')))
        return false;
    // The first four take no number, the last two one digit.
    static const char* const devices[] = {"con", "prn", "aux", "nul", "com", "lpt"};
    char base[4];
    for (size_t i = 0; i < 3; ++i)
        base[i] = title[i];
    base[3] = '\0';
    for (size_t i = 0; i < 6; ++i)
        if ((i < 4) == (n == 3) && AsciiEqualNoCase(base, devices[i]))
            return true;
    return false;
}

bool IsUsableLinkTitle(const char* title)
{
    if (title[0] == '\0')
        return false;
    for (const char* p = title; *p; p = NextChar(p)) {
        unsigned char c = (unsigned char)*p;
        if (IsLeadByteIn(LeadBytes(), *p)) {
            // Trail bytes may be 0x5C or 0x7C; only a lead byte without its
            // trail byte is wrong here.
            if (p[1] == '\0')
                return false;
            continue;
        }
        if (IsForbiddenInName(c))
            return false;
    }
    // Separators are refused above, so the title is one component: only a
    // title that is ".." itself names the parent; "Help..." stays inside.
    return !TextEqual(title, "..") && !IsDeviceName(title);
}
