// The translation file "uninstall.lng" beside the executable.
#pragma once
#include <stddef.h>

enum class TranslationKind { Message = 0, Dialog = 1, Other = 2 };

class LanguageResources {
public:
    LanguageResources();
    ~LanguageResources();
    void Load(const char* fileName);
    bool IsLoaded() const { return data != nullptr; }
    // dst may be text itself; context may be null.
    void TranslateText(const char* text, char* dst, size_t capacity, TranslationKind kind,
                       const char* context) const;
    bool RightToLeft;

private:
    char* data;
    int length;
};

LanguageResources& TheLanguageResources();
