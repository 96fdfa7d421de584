#include "lang/language_resources.h"

#include <windows.h>

#include "lang/ext_resource.h"
#include "support/text.h"

LanguageResources::LanguageResources() : RightToLeft(false), data(nullptr), length(0) {}

LanguageResources::~LanguageResources() {}

void LanguageResources::Load(const char*)
{
    // Reading the file arrives with the translation-file work; the direction
    // is decided already.
    if (FindResourceA(ResourceInstance, "RTL", (LPCSTR)RT_DIALOG))
        RightToLeft = true;
}

void LanguageResources::TranslateText(const char* text, char* dst, size_t capacity, TranslationKind,
                                      const char*) const
{
    if (dst != text && !CopyText(dst, capacity, text) && capacity)
        dst[0] = '\0';
}
