#include "integration/link_title.h"

#include "support/text.h"

static bool IsForbiddenInName(unsigned char c)
{
    if (c < 0x20)
        return true;
    switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return true;
    }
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
    char base[5] = {0, 0, 0, 0, 0};
    if (n < 3 || n > 4)
        return false;
    for (size_t i = 0; i < n; ++i)
        base[i] = title[i];
    static const char* const plain[] = {"con", "prn", "aux", "nul"};
    if (n == 3) {
        for (const char* name : plain)
            if (AsciiEqualNoCase(base, name))
                return true;
        return false;
    }
    if (base[3] < '1' || base[3] > '9')
        return false;
    base[3] = '\0';
    return AsciiEqualNoCase(base, "com") || AsciiEqualNoCase(base, "lpt");
}

bool IsUsableLinkTitle(const char* title)
{
    if (title[0] == '\0')
        return false;
    const LeadByteTable& lead = LeadBytes();
    for (const char* p = title; *p; p = NextChar(p)) {
        unsigned char c = (unsigned char)*p;
        if (lead.multiByte && lead.isLead[c]) {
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
