/*
 * Copies pattern and argument through one cursor: the first "%s" moves it into the argument, and
 * the argument's end moves it back, so a "%s" inside the argument is copied as text.
 */
#include "support/message_template.h"

bool FillTemplate(char* dst, size_t capacity, const char* pattern, const char* argument)
{
    size_t out = 0;
    // Where the pattern goes on once the argument is copied; set only by
    // the first "%s".
    const char* resume = nullptr;
    bool filled = false;
    for (const char* p = pattern;;) {
        if (*p == '\0') {
            if (!resume)
                break;
            p = resume;
            resume = nullptr;
            continue;
        }
        if (!filled && p[0] == '%' && p[1] == 's') {
            filled = true;
            resume = p + 2;
            p = argument;
            continue;
        }
        // One byte stays reserved for the terminator: with capacity 4 the third character still
        // fits (2 + 2 = 4), the fourth is refused.
        if (out + 2 > capacity) {
            if (capacity)
                dst[0] = '\0';
            return false;
        }
        dst[out++] = *p++;
    }
    if (capacity == 0)
        return false;
    dst[out] = '\0';
    return true;
}
