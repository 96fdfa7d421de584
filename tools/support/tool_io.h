// File and code-page helpers of the command-line tools.
#pragma once
#include <filesystem>
#include <string>

bool ReadWholeFile(const std::filesystem::path& path, std::string* bytes);
// Text in a code page as the terminal shows it: unchanged on Windows, whose
// console takes the ANSI code page, converted to UTF-8 elsewhere.
std::string ForDisplay(const std::string& bytes, unsigned codePage);

#ifdef _WIN32
// Exact conversions only: false when a character has no form there.
bool CodePageToWide(const std::string& bytes, unsigned codePage, std::wstring* wide);
bool WideToCodePage(const std::wstring& wide, unsigned codePage, std::string* bytes);
#else
// iconv between two encodings, exact: false on any character it cannot take.
bool ConvertText(const std::string& text, const std::string& from, const std::string& to, std::string* out);
#endif
