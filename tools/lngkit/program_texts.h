// The program's texts, generated at build time from the resource source
// (make_text_table.py), as code-page-936 bytes the running program sees.
#pragma once
#include <stddef.h>

enum class TextRole { Message, Caption, Control };

struct ProgramText {
    const char* dialog;  // null for a message
    int id;              // string id, control id (-1: none), 0 for a caption
    TextRole role;
    const char* text;
};

// The shipped texts and those of the English language module, entry by
// entry in the same order (one layout source for both).
extern const ProgramText OwnTexts[];
extern const size_t OwnTextsCount;
extern const ProgramText EnglishTexts[];
extern const size_t EnglishTextsCount;
