// Fills a message used as a template without handing it to printf: only the
// first "%s" is replaced, every other '%' stays text.
#pragma once
#include <stddef.h>

// False when the result would not fit; dst then holds the empty text.
bool FillTemplate(char* dst, size_t capacity, const char* pattern, const char* argument);
