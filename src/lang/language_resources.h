// The translation file "uninstall.lng" beside the executable, and the
// reading direction of the user interface.
#pragma once
#include <stddef.h>

#include "lang/language_file.h"

class LanguageResources {
public:
    constexpr LanguageResources() : RightToLeft(false) {}
    // A name without a backslash is looked for beside the executable.
    void Load(const char* fileName);
    bool IsLoaded() const { return file.IsLoaded(); }
    // dst may be text itself; context may be null.
    void TranslateText(const char* text, char* dst, size_t capacity, TranslationKind kind,
                       const char* context) const
    {
        file.TranslateText(text, dst, capacity, kind, context);
    }
    bool RightToLeft;

private:
    LanguageFile file;
};

LanguageResources& TheLanguageResources();
