// Writing translation files for the tests: entries keyed as the program
// keys them.
#pragma once
#include <string>

#include "lang/language_file.h"

namespace wt {

inline std::string TranslationKeyOf(TranslationKind kind, const char* context, const std::string& text)
{
    char key[KeyLength + 1];
    TranslationKey(key, kind, context, text.c_str());
    return key;
}

inline std::string TranslationEntry(TranslationKind kind, const char* context, const std::string& text,
                                    const std::string& translation)
{
    return TranslationKeyOf(kind, context, text) + "=\"" + translation + "\"\r\n";
}

// A whole file: a heading line, the section marker, the entries.
inline std::string TranslationFile(const std::string& entries)
{
    return "; translation\r\n***messages***\r\n" + entries;
}

}  // namespace wt
