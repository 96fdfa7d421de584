// The list of files to delete on arbitrary bytes: read through the list
// reader, every entry read again by a reader started at its line, and joined
// to an installation folder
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
    // First byte: code page (bit 0: double-byte); second:
    // which folder; the rest is the list.
    LeadByteTable& lead = LeadBytes();
    lead.multiByte = data[0] & 1;
    for (int c = 0; c < 256; ++c)
        lead.isLead[c] = lead.multiByte && c >= 0x81 && c <= 0xFE;
    static const char* const folders[] = {"C:\\Program Files\\Molvane\\", "C:\\", "D:\\\x95\x5C\\x\\",
                                          "\\\\server\\share\\Molvane\\"};
    const char* folder = folders[data[1] % 4];
    size_t capacity = data[1] & 4 ? 40 : 1024;

    // A copy of just the list's size, so that a read past its end is caught.
    std::vector<char> list(data + 2, data + size);
    ListReader reader;
    StartListReader(reader, list.data(), list.size());
    std::vector<char> line(ListLineCapacity + 1, '#');
    std::vector<char> path(capacity + 1, '#');
    while (NextListEntry(reader, line.data())) {
        Check(line[ListLineCapacity] == '#');
        size_t n = strlen(line.data());
        Check(n < ListLineCapacity);
        // A pass that goes on from this entry's line reads it again.
        ListReader resumed;
        StartListReader(resumed, list.data(), list.size(), reader.lineStart);
        std::vector<char> again(ListLineCapacity);
        Check(NextListEntry(resumed, again.data()) && strcmp(again.data(), line.data()) == 0 &&
              resumed.position == reader.position);
        // A damaged line: nothing of it is a name.
        if (n == 0)
            continue;
        // The UTF-8 check reads no further than the terminator, and finds
        // more than ASCII only where a byte is beyond it.
        std::vector<char> exact(line.data(), line.data() + n + 1);
        bool beyond = false;
        for (size_t i = 0; i < n; ++i)
            beyond = beyond || (unsigned char)exact[i] >= 0x80;
        Check(!IsUtf8BeyondAscii(exact.data()) || beyond);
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
