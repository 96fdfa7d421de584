// File and code-page helpers of the command-line tools.
#pragma once
#include <filesystem>
#include <string>

bool ReadWholeFile(const std::filesystem::path& path, std::string* bytes);

#ifdef _WIN32
// Exact conversions only: false when a character has no form there.
bool CodePageToWide(const std::string& bytes, unsigned codePage, std::wstring* wide);
bool WideToCodePage(const std::wstring& wide, unsigned codePage, std::string* bytes);
#else
// iconv between two encodings, exact: false on any character it cannot take.
bool ConvertText(const std::string& text, const std::string& from, const std::string& to, std::string* out);
#endif
