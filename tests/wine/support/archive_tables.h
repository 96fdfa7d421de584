// What the tests hold the program to for the twelve archive types: their
// extensions in flag order and the bytes of the two "New" templates. Kept
// apart from the program's own tables, so that a slip there shows.
#pragma once
#include <string>
#include <vector>

namespace archive {

// The extensions of each archive type, in flag order (XQV first, ZIP second).
inline const std::vector<std::vector<std::string>> TypeExtensions = {
    {".xqv"}, {".zip"}, {".cab"}, {".arj"}, {".lzh", ".lha"}, {".ace"}, {".tar"}, {".gz", ".tgz"},
    {".uue", ".xxe", ".uu"}, {".bz2", ".tbz2", ".bz", ".tbz"}, {".jar"}, {".iso"}};
// The 19 extensions of the twelve types in the same order.
inline const char* const AllExtensions[19] = {".xqv", ".zip", ".cab", ".arj",  ".lzh", ".lha", ".ace",
                                              ".tar", ".gz",  ".tgz", ".uue",  ".xxe", ".uu",  ".bz2",
                                              ".tbz2", ".bz", ".tbz", ".jar", ".iso"};
// The empty archives the "New" menu makes.
inline const std::string NativeTemplateBytes("Xqv!\x1A\x07\x00\xCF\x90\x73\x00\x00\x0D\x00\x00\x00\x00\x00\x00\x00", 20);
inline const std::string ZipTemplateBytes = std::string("PK\x05\x06", 4) + std::string(18, '\0');

}  // namespace archive
