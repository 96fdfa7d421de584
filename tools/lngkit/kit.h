// The translation-file kit: templates of "uninstall.lng", checks of a
// translator's file and single keys, all through the program's own parser
// and key code.
#pragma once
#include <stddef.h>

#include <iosfwd>
#include <string>
#include <vector>

#include "lang/language_file.h"
#include "program_texts.h"

namespace lngkit {

// One text a translation file can translate, with the room the program
// gives its translation (bytes, terminator included).
struct KnownEntry {
    std::string key;
    TranslationKind kind;
    std::string context;  // empty: none
    std::string text;
    std::string label;  // where the text is used, for comments and reports
    size_t capacity;
    enum Use { Text, Scale, Direction } use;
};

// Every message, every non-empty caption and control text per dialog, each
// dialog's scale entry and the direction entry, in template order.
std::vector<KnownEntry> KnownEntries();

std::string Key(TranslationKind kind, const char* context, const std::string& text);
// Writes a text with the file's escapes; Unescape reads one back through
// the program's own decoder.
std::string Escape(const std::string& bytes);
std::string Unescape(const std::string& escaped);

struct TemplateOptions {
    // Translations taken from the English module's texts instead of the
    // identity.
    bool english = false;
    std::string direction = "LTR";
};
std::string MakeTemplate(const TemplateOptions& options);

// The sample translation files of lang/, each a template made with its
// options; path is relative to lang/.
struct Sample {
    const char* path;
    TemplateOptions options;
};
std::vector<Sample> Samples();

struct Finding {
    int line;  // 0: the file as a whole
    bool error;
    std::string message;
};
// Everything that makes the file fail silently when the program reads it.
std::vector<Finding> Check(const std::string& bytes);

// The command line: template, samples FOLDER, check FILE, key KIND [CONTEXT]
// TEXT.
// Texts given on the command line are converted to code page 936 where the
// platform needs it. Returns the exit status.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lngkit
