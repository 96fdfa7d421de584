#include "support/message_template.h"

#include "support/text.h"

bool FillTemplate(char* dst, size_t capacity, const char* pattern, const char* argument)
{
    size_t out = 0;
    bool filled = false;
    for (const char* p = pattern; *p;) {
        const char* piece = p;
        size_t length = 1;
        if (!filled && p[0] == '%' && p[1] == 's') {
            piece = argument;
            length = TextLength(argument);
            filled = true;
            p += 2;
        } else {
            ++p;
        }
        if (out + length + 1 > capacity) {
            if (capacity)
                dst[0] = '\0';
            return false;
        }
        for (size_t i = 0; i < length; ++i)
            dst[out++] = piece[i];
    }
    if (out + 1 > capacity)
        return false;
    dst[out] = '\0';
    return true;
}
