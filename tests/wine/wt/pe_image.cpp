/*
 * Parses a 32-bit PE file from its raw bytes into a PeImage, without loading it as a module.
 * ReadPeImage reads the whole file, checks the DOS and NT headers, copies the section table, then
 * uses that table to turn the addresses in both import directories into file offsets. An early
 * return leaves valid false beside whatever was filled in so far, so valid has to be checked
 * before the other fields mean anything.
 */
#include "wine/wt/pe_image.h"

#include "wine/wt/files.h"

namespace wt {

namespace {

struct View {
    const std::string& bytes;
    template <class T>
    const T* At(size_t offset) const
    {
        // Comparing the bytes left, not offset + sizeof(T), keeps a huge offset such as a negative
        // e_lfanew from wrapping round into range.
        return offset <= bytes.size() && bytes.size() - offset >= sizeof(T) ? (const T*)(bytes.data() + offset) : nullptr;
    }
};

// File offset of a relative virtual address, through the section table.
size_t FileOffset(const std::vector<IMAGE_SECTION_HEADER>& sections, DWORD rva)
{
    // With a section at address 0x2000 whose data starts at 0x600 in the file, rva 0x2010 gives
    // 0x610.
    for (const IMAGE_SECTION_HEADER& s : sections) {
        // Either size can be the larger: the raw size is rounded up to the file alignment, the
        // virtual size also counts zero-filled memory.
        DWORD size = s.Misc.VirtualSize > s.SizeOfRawData ? s.Misc.VirtualSize : s.SizeOfRawData;
        if (rva >= s.VirtualAddress && rva < s.VirtualAddress + size)
            return rva - s.VirtualAddress + s.PointerToRawData;
    }
    return (size_t)-1;
}

std::string LowerName(const std::string& bytes, size_t offset)
{
    std::string name;
    // CharLowerA takes an argument with zero upper bits as a single character instead of a
    // pointer. The unsigned char cast keeps bytes from 0x80 up from being sign-extended into
    // something that looks like a pointer.
    for (; offset < bytes.size() && bytes[offset]; ++offset)
        name += (char)(ULONG_PTR)CharLowerA((LPSTR)(ULONG_PTR)(unsigned char)bytes[offset]);
    return name;
}

}  // namespace

PeImage ReadPeImage(const std::string& path)
{
    PeImage image;
    std::string bytes = ReadWholeFile(path);
    View view{bytes};
    image.fileSize = (DWORD)bytes.size();
    const IMAGE_DOS_HEADER* dos = view.At<IMAGE_DOS_HEADER>(0);
    if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE)
        return image;
    const IMAGE_NT_HEADERS32* nt = view.At<IMAGE_NT_HEADERS32>((size_t)dos->e_lfanew);
    // A 64-bit image lays out its optional header differently, so it is turned away here and stays
    // invalid.
    if (!nt || nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        return image;
    image.fileCharacteristics = nt->FileHeader.Characteristics;
    image.dllCharacteristics = nt->OptionalHeader.DllCharacteristics;
    const IMAGE_DATA_DIRECTORY* dirs = nt->OptionalHeader.DataDirectory;
    DWORD dirCount = nt->OptionalHeader.NumberOfRvaAndSizes;
    // A directory exists only when the count exceeds its index: base relocations have index 5, so
    // at least 6 entries are needed.
    if (dirCount > IMAGE_DIRECTORY_ENTRY_BASERELOC)
        image.relocationBytes = dirs[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size;

    // The section table follows the optional header at the size the file declares, which need not
    // be that of the struct.
    size_t at = (size_t)dos->e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + nt->FileHeader.SizeOfOptionalHeader;
    std::vector<IMAGE_SECTION_HEADER> sections;
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, at += sizeof(IMAGE_SECTION_HEADER)) {
        const IMAGE_SECTION_HEADER* s = view.At<IMAGE_SECTION_HEADER>(at);
        if (!s)
            return image;
        sections.push_back(*s);
        PeSection section;
        // A name of exactly eight characters has no terminator in the header, hence the bounded
        // length.
        section.name.assign((const char*)s->Name, strnlen((const char*)s->Name, IMAGE_SIZEOF_SHORT_NAME));
        section.virtualSize = s->Misc.VirtualSize;
        section.rawSize = s->SizeOfRawData;
        image.sections.push_back(section);
    }

    // The directory's size only tells whether there is a table; its end is the descriptor whose
    // Name is zero, or the end of the file.
    if (dirCount > IMAGE_DIRECTORY_ENTRY_IMPORT && dirs[IMAGE_DIRECTORY_ENTRY_IMPORT].Size)
        for (size_t d = FileOffset(sections, dirs[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress);; d += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            const IMAGE_IMPORT_DESCRIPTOR* entry = view.At<IMAGE_IMPORT_DESCRIPTOR>(d);
            if (!entry || !entry->Name)
                break;
            image.imports.push_back(LowerName(bytes, FileOffset(sections, entry->Name)));
        }
    if (dirCount > IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT && dirs[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].Size)
        for (size_t d = FileOffset(sections, dirs[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].VirtualAddress);; d += 32) {
            // The delay-load descriptor: attributes, then the name's address.
            const DWORD* entry = view.At<DWORD>(d + 4);
            if (!entry || !*entry)
                break;
            const DWORD* attributes = view.At<DWORD>(d);
            // Attribute 1: addresses are relative; older tools wrote absolute ones.
            DWORD rva = (*attributes & 1) ? *entry : *entry - nt->OptionalHeader.ImageBase;
            image.delayImports.push_back(LowerName(bytes, FileOffset(sections, rva)));
        }
    image.valid = true;
    return image;
}

}  // namespace wt
