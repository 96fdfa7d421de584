// The translation-file parser and lookup on arbitrary files: every indexed
// key is looked up (binary search and extraction), a few texts are
// translated at capacities from 1 up, and every key the linear scan of an
// unindexed copy finds must also be found through the index (which is why
// an indexed lookup that misses skips the scan). A translation cut to its
// destination is a prefix of the whole one that ends between characters.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "native/wt/error_tally_instance.h"
#include "native/wt/memory_source.h"
#include "lang/language_file.h"
#include "support/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the destination size and the code page (odd:
    // double-byte, lead bytes 0x81 to 0xFE); the rest is the file.
    size_t capacity = 1 + data[0] * 2;
    LeadByteTable& lead = LeadBytes();
    lead.multiByte = data[0] & 1;
    for (int c = 0; c < 256; ++c)
        lead.isLead[c] = lead.multiByte && c >= 0x81 && c <= 0xFE;
    wt::MemorySource source(std::string((const char*)data + 1, size - 1), data[0] % 7 == 6 ? 2 : 0);
    LanguageFile file;
    file.ReadSection(source);
    file.BuildIndex();
    std::vector<char> dst(capacity + 1);
    if (file.IsLoaded()) {
        const Array<int>& index = file.Index();
        std::vector<char> whole;
        for (int i = 0; i < index.Count() && i < 64; ++i) {
            char key[KeyLength + 1];
            memcpy(key, file.Data() + index[i], KeyLength);
            key[KeyLength] = '\0';
            dst[capacity] = '#';
            file.Lookup(key, dst.data(), capacity);
            if (dst[capacity] != '#')
                __builtin_trap();
            whole.resize(SectionCapacity + 1);
            file.Lookup(key, whole.data(), whole.size());
            size_t cut = strlen(dst.data()), full = strlen(whole.data());
            if (cut > full || memcmp(dst.data(), whole.data(), cut) != 0)
                __builtin_trap();
            // A cut at a double quote is the closing-quote rule, not the room.
            if (cut < full && whole[cut] != '"' && CharBoundaryWithin(whole.data(), full, cut) != cut)
                __builtin_trap();
        }
    }
    if (file.IsLoaded()) {
        wt::MemorySource again(std::string((const char*)data + 1, size - 1), data[0] % 7 == 6 ? 2 : 0);
        LanguageFile unindexed;
        unindexed.ReadSection(again);
        const char* d = unindexed.Data();
        // The walk finds a key at the latest on a line that starts with it,
        // an equals sign and a quote; the walk itself runs for a few lines
        // only, as each walks the section from its start.
        std::vector<char> a(capacity + 1), b(capacity + 1);
        int lines = 0;
        for (const char* p = d; p && *p; ++lines) {
            if (strnlen(p, KeyLength + 2) >= KeyLength + 2) {
                char key[KeyLength + 1];
                memcpy(key, p, KeyLength);
                key[KeyLength] = '\0';
                bool walked = lines < 8 ? unindexed.Lookup(key, a.data(), capacity)
                                        : p[KeyLength] == '=' && p[KeyLength + 1] == '"';
                if (walked && !file.Lookup(key, b.data(), capacity))
                    __builtin_trap();
            }
            while (*p && *p != LineSeparator)
                ++p;
            while (*p == LineSeparator)
                ++p;
        }
    }
    static const char* const texts[] = {"abc", "", "LTR", "OK"};
    for (const char* text : texts) {
        file.TranslateText(text, dst.data(), capacity, TranslationKind::Message, nullptr);
        file.TranslateText(text, dst.data(), capacity, TranslationKind::Dialog, "SETUPDLG");
        int h, v;
        ParseScale(dst.data(), &h, &v);
    }
    return 0;
}
