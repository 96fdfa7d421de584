// The list of files to delete on arbitrary bytes: read through the list
// reader in chunks of any size, every entry joined to an installation folder
// by the program's own check. No joined path may lead outside the folder,
// as Windows would read it (the 95 family's "..." included), and a joined
// path is exactly the folder followed by the entry, never cut; the entries
// themselves hold no line end, no NUL and no trailing blank.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "support/text.h"
#include "uninstall/uninstall_list.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

struct Source {
    const uint8_t* data;
    size_t size;
    size_t at;
    unsigned chunk;
};

size_t Read(void* context, char* buffer, size_t capacity)
{
    Source* s = (Source*)context;
    size_t n = s->size - s->at;
    // Chunks of 1 to 64 bytes, varying, or as much as asked for.
    size_t want = s->chunk ? 1 + (s->at * 7 + s->chunk) % 64 : capacity;
    if (n > want)
        n = want;
    if (n > capacity)
        n = capacity;
    memcpy(buffer, s->data + s->at, n);
    s->at += n;
    return n;
}

// How many levels the entry climbs at worst as Windows reads it: components
// lose trailing blanks and dots, "." stays, ".." climbs one and, on the 95
// family, every further dot one more.
bool StaysInside(const char* entry)
{
    if (IsPathSeparator(entry[0]))
        return false;
    int depth = 0;
    const char* begin = entry;
    for (const char* p = entry;; p = NextChar(p)) {
        if (*p == ':')
            return false;
        if (*p != '\0' && !IsPathSeparator(*p))
            continue;
        const char* end = p;
        while (end > begin && (end[-1] == ' ' || end[-1] == '.'))
            --end;
        size_t dots = 0;
        bool onlyDots = true;
        for (const char* q = begin; q < p; ++q) {
            if (*q == '.')
                ++dots;
            else if (*q != ' ')
                onlyDots = false;
        }
        if (onlyDots && dots >= 2)
            depth -= (int)dots - 1;
        else if (end > begin)
            ++depth;
        if (depth < 0)
            return false;
        if (*p == '\0')
            return true;
        begin = p + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // First byte: code page (bit 0: double-byte) and the reading; second:
    // which folder; the rest is the list.
    LeadByteTable& lead = LeadBytes();
    lead.multiByte = data[0] & 1;
    for (int c = 0; c < 256; ++c)
        lead.isLead[c] = lead.multiByte && c >= 0x81 && c <= 0xFE;
    static const char* const folders[] = {"C:\\Program Files\\Molvane\\", "C:\\", "D:\\\x95\x5C\\x\\",
                                          "\\\\server\\share\\Molvane\\"};
    const char* folder = folders[data[1] % 4];
    size_t capacity = data[1] & 4 ? 40 : 1024;

    Source source{data + 2, size - 2, 0, (unsigned)(data[0] >> 1)};
    ListReader reader;
    StartListReader(reader, Read, &source);
    std::vector<char> line(ListLineCapacity + 1, '#');
    std::vector<char> path(capacity + 1, '#');
    while (NextListEntry(reader, line.data())) {
        Check(line[ListLineCapacity] == '#');
        size_t n = strlen(line.data());
        Check(n < ListLineCapacity);
        // A damaged line: nothing of it is a name.
        if (n == 0)
            continue;
        char last = line[n - 1];
        Check(last != ' ' && last != '\t' && last != '\r' && last != '\n' && !memchr(line.data(), '\n', n));
        if (ListEntryPath(path.data(), capacity, folder, line.data())) {
            std::string joined = std::string(folder) + line.data();
            Check(joined == path.data());
            Check(StaysInside(line.data()));
            Check(PlaceOfPath(path.data(), folder) != PathOutside);
        } else {
            Check(path[0] == '\0');
        }
        Check(path[capacity] == '#');
        for (size_t from = 0, steps = 0; steps <= n; ++steps) {
            EntryStep step;
            if (!NextEntryStep(line.data(), from, step))
                break;
            Check(step.begin >= from && step.end > step.begin && step.end <= n);
            from = step.end;
        }
    }

    // The executable's path: the folder is its start, ending at its last
    // backslash (a drive root keeping it).
    std::string exe((const char*)data + 2, strnlen((const char*)data + 2, size - 2));
    char installFolder[64];
    if (InstallationFolderOf(exe.c_str(), installFolder, sizeof installFolder)) {
        size_t f = strlen(installFolder);
        Check(exe.compare(0, f, installFolder) == 0);
        Check((f < exe.size() && exe[f] == '\\') || (f >= 2 && installFolder[f - 1] == '\\' && installFolder[f - 2] == ':'));
    }
    return 0;
}
