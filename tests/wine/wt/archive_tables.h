// What the tests hold the program to for the archive types: their
// extensions in flag order and the bytes of the two "New" templates. Kept
// apart from the program's own tables, so that a slip there shows; a test
// compares the two first (SameArchiveTypes) before it indexes one by the
// other's count.
#pragma once
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "integration/options.h"
#include "wine/wt/same_rows.h"

namespace wt {

// The extensions of each archive type, in flag order: the first is the
// native one, the second ZIP.
inline const std::vector<std::vector<std::string>>& ArchiveTypeExtensions()
{
    static const std::vector<std::vector<std::string>> types = {
        {".xqv"}, {".zip"}, {".cab"}, {".arj"}, {".lzh", ".lha"}, {".ace"}, {".tar"}, {".gz", ".tgz"},
        {".uue", ".xxe", ".uu"}, {".bz2", ".tbz2", ".bz", ".tbz"}, {".jar"}, {".iso"}};
    return types;
}

// The program's rows (ArchiveTypes) in the form of the table above.
inline std::vector<std::vector<std::string>> ProgramArchiveTypeExtensions()
{
    std::vector<std::vector<std::string>> rows;
    for (const ArchiveType& type : ArchiveTypes) {
        rows.emplace_back();
        for (const char* name = type.extensions; *name; name += strlen(name) + 1)
            rows.back().push_back(name);
    }
    return rows;
}

inline ::testing::AssertionResult SameArchiveTypes()
{
    return SameRows("archive types", ArchiveTypeExtensions(), ProgramArchiveTypeExtensions());
}

// The volumes of the native type: .x00 to .x99.
inline std::string VolumeExtension(int i)
{
    char name[8];
    snprintf(name, sizeof name, ".x%02d", i);
    return name;
}

// The empty archives the "New" menu makes.
inline const std::string& NativeTemplateBytes()
{
    static const std::string bytes("Xqv!\x1A\x07\x00\xCF\x90\x73\x00\x00\x0D\x00\x00\x00\x00\x00\x00\x00", 20);
    return bytes;
}

inline const std::string& ZipTemplateBytes()
{
    static const std::string bytes = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    return bytes;
}

}  // namespace wt
