// Text from one code page into another, through Unicode, only where every
// character has its own exact form in the target.
#pragma once
#include <stddef.h>

#include "support/text.h"

// False (out empty) when a byte sequence is not valid in the source code
// page, a character has no exact form in the target (no best-fit look-alike
// is taken) or the result does not fit.
bool ConvertExactly(unsigned fromCodePage, unsigned toCodePage, const char* text, char* out, size_t capacity);

// The lead bytes of a code page, as InitLeadByteTable gathers them for the
// ANSI one.
void CodePageLeadBytes(unsigned codePage, LeadByteTable& table);
