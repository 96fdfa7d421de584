/*
 * Locates the translation file, has it read and indexed, then settles the reading direction. The
 * direction comes last because its fallback looks up a text in the translations just indexed. A
 * file that cannot be opened or read skips only the indexing.
 */
#include "lang/language_resources.h"

#include <windows.h>

#include "lang/ext_resource.h"
#include "support/error_tally.h"
#include "support/file.h"
#include "support/platform.h"
#include "support/test_hooks.h"
#include "support/text.h"

namespace {
class FileSource : public LanguageSource {
public:
    explicit FileSource(File& f) : file(f) {}
    int64_t Tell() override { return file.Tell(); }
    int Read(void* buffer, int size) override { return file.Read(buffer, size); }
    void Seek(int64_t offset) override
    {
        // Seek returns nothing, so a failure is tallied under the file's name instead.
        if (!file.Seek(offset, FILE_BEGIN))
            TheErrorTally().NoteSeekFailure(file.Name());
    }

private:
    File& file;
};
}  // namespace

static bool HasBackslash(const char* path)
{
    // Whole-character steps keep a double-byte trail byte of 0x5C from passing for a backslash.
    for (const char* p = path; *p; p = NextChar(p))
        if (*p == '\\')
            return true;
    return false;
}

void LanguageResources::Load(const char* fileName)
{
    char path[PathCapacity];
    bool named = HasBackslash(fileName) ? CopyText(path, sizeof path, fileName)
                                        : ModulePath(path) && HasBackslash(path) &&
                                              ReplaceNameInPath(path, sizeof path, fileName);
    if (named) {
        File f;
        if (f.Open(path, nullptr, true, false)) {
            FileSource source(f);
            if (file.ReadSection(source)) {
                TEST_RECORD("Language", "indexing");
                file.BuildIndex();
                TEST_RECORD_NUMBER("LanguageIndexed", (unsigned long)file.Index().Count());
            }
        }
    }

    if (FindResourceA(ResourceInstance, "RTL", (LPCSTR)RT_DIALOG)) {
        RightToLeft = true;
    } else {
        char direction[1024];
        // A translation file selects right to left by translating "LTR" as "RTL".
        TranslateText("LTR", direction, sizeof direction, TranslationKind::Dialog, "LTR");
        RightToLeft = TextEqual(direction, "RTL");
    }
}
