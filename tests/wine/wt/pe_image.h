// What the Windows loader reads of an executable, read from the file
// itself: the header flags, the sections and the DLLs it imports.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace wt {

struct PeSection {
    std::string name;
    DWORD virtualSize = 0;
    DWORD rawSize = 0;  // bytes in the file
};

struct PeImage {
    bool valid = false;
    DWORD fileSize = 0;
    WORD fileCharacteristics = 0;  // IMAGE_FILE_*
    WORD dllCharacteristics = 0;   // IMAGE_DLLCHARACTERISTICS_*
    DWORD relocationBytes = 0;     // size of the base-relocation directory
    std::vector<PeSection> sections;
    // DLL names in lower case, in table order: loaded with the process, and
    // loaded at their first call.
    std::vector<std::string> imports, delayImports;
};

PeImage ReadPeImage(const std::string& path);

}  // namespace wt
