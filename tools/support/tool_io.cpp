/*
 * Reads files whole and converts text between code pages, through the Win32 calls on Windows and
 * iconv elsewhere. Results go through out-pointers, which keep their old value when a function
 * returns false. ForDisplay alone hides a failure, by falling back to the raw bytes.
 */
#include "tool_io.h"

#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

bool ReadWholeFile(const std::filesystem::path& path, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    // An empty file sets failbit on s, not on in; the result is still true with empty bytes.
    s << in.rdbuf();
    *bytes = s.str();
    return true;
}

std::string ForDisplay(const std::string& bytes, unsigned codePage)
{
#ifdef _WIN32
    (void)codePage;
    return bytes;
#else
    std::string utf8;
    return ConvertText(bytes, "CP" + std::to_string(codePage), "UTF-8", &utf8) ? utf8 : bytes;
#endif
}

#ifdef _WIN32
bool CodePageToWide(const std::string& bytes, unsigned codePage, std::wstring* wide)
{
    // Length -1 counts the terminator: "A" gives n = 2, later trimmed to 1, and empty text gives
    // 1, so 0 can only mean failure.
    int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.c_str(), -1, nullptr, 0);
    if (n <= 0)
        return false;
    wide->assign(n, L'\0');
    MultiByteToWideChar(codePage, 0, bytes.c_str(), -1, &(*wide)[0], n);
    wide->resize(n - 1);
    return true;
}

bool WideToCodePage(const std::wstring& wide, unsigned codePage, std::string* bytes)
{
    BOOL lost = FALSE;
    // Without WC_NO_BEST_FIT_CHARS a lookalike character could be substituted without setting
    // lost.
    int n = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lost);
    if (n <= 0 || lost)
        return false;
    bytes->assign(n, '\0');
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, &(*bytes)[0], n, nullptr, nullptr);
    bytes->resize(n - 1);
    return true;
}
#else
bool ConvertText(const std::string& text, const std::string& from, const std::string& to, std::string* out)
{
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == (iconv_t)-1)
        return false;
    // iconv advances non-const pointers, hence the copy; 3 input bytes get 16 of room, and outLeft
    // = 13 afterwards trims the result to 3.
    std::string in(text), bytes(text.size() * 4 + 4, '\0');
    char* i = &in[0];
    char* o = &bytes[0];
    size_t inLeft = in.size(), outLeft = bytes.size();
    size_t r = iconv(cd, &i, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // A count other than 0 means characters were replaced, not converted.
    if (r != 0 || inLeft != 0)
        return false;
    bytes.resize(bytes.size() - outLeft);
    *out = bytes;
    return true;
}
#endif
