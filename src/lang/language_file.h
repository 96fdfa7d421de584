// The messages section of a translation file: finding it, decoding it,
// indexing its lines by key and looking translations up. Free of windows.h;
// the file is read through a LanguageSource.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "support/array.h"

enum class TranslationKind { Message = 0, Dialog = 1, Other = 2 };

// Where the section is read from: the program reads the file, tests a buffer.
class LanguageSource {
public:
    virtual int64_t Tell() = 0;
    // Bytes read, 0 at the end, -1 on failure.
    virtual int Read(void* buffer, int size) = 0;
    // From the beginning.
    virtual void Seek(int64_t offset) = 0;

protected:
    ~LanguageSource() {}
};

enum {
    MarkerWindowSize = 8192,
    MarkerWindowCount = 16,
    MarkerWindowOverlap = 16,
    SectionCapacity = 65536,
    KeyLength = 8,
};
// Every line break of the section is stored as this byte.
const char LineSeparator = '\f';

// The 8 lowercase hex digits of the CRC-32 over the kind's key byte, the
// context (may be null) and the text; key holds KeyLength + 1 bytes.
void TranslationKey(char* key, TranslationKind kind, const char* context, const char* text);

// A dialog's scale entry "H*V" (each read like atoi); without an asterisk
// both are 100. True when the dialog is to be rescaled.
bool ParseScale(const char* text, int* horizontal, int* vertical);
// A dialog may shrink to a tenth of its size and grow to ten times it.
enum { MinScalePercent = 10, MaxScalePercent = 1000 };
bool IsScaleWithinBounds(int horizontal, int vertical);
// ParseScale, except that an entry beyond those bounds (a zero, a negative
// or an overflowing number among them) is ignored as if absent.
bool ReadScaleEntry(const char* text, int* horizontal, int* vertical);

class LanguageFile {
public:
    constexpr LanguageFile() : data(nullptr), length(0), indexed(false) {}
    ~LanguageFile();
    LanguageFile(const LanguageFile&) = delete;
    LanguageFile& operator=(const LanguageFile&) = delete;

    // Finds the marker, reads and decodes the section; false when nothing
    // was loaded. A failed read of the section still loads it, empty.
    bool ReadSection(LanguageSource& source);
    // Indexes the line starts and sorts them by key.
    void BuildIndex();
    bool IsLoaded() const { return data != nullptr; }

    // dst may be text itself; context may be null. Without a translation the
    // text is copied (the empty text when it does not fit).
    void TranslateText(const char* text, char* dst, size_t capacity, TranslationKind kind,
                       const char* context) const;
    // The translation of the entry with this key (KeyLength hex digits).
    bool Lookup(const char* key, char* dst, size_t capacity) const;

    const char* Data() const { return data; }
    int Length() const { return length; }
    const Array<int>& Index() const { return index; }

private:
    void Decode();
    void Extract(int line, char* dst, size_t capacity) const;

    char* data;
    int length;
    Array<int> index;
    bool indexed;
};
