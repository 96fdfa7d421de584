// The removal script's composer on paths of any bytes, in a single-byte or
// a double-byte code page: a script it composes must be read back by the
// interpreter (characters stepped with the code page's lead bytes, "%%"
// read as one '%', quotes ending names) as exactly the given paths in the
// given lines, and the command line that starts it must carry the
// interpreter and the script exactly; anything else must be refused.
#include <stdint.h>
#include <string.h>

#include <algorithm>

#include <string>
#include <vector>

#include "uninstall/removal_text.h"

namespace {

struct Reader {
    const std::string& text;
    const LeadByteTable& codePage;
    size_t at;

    // One character's bytes.
    size_t Width() const
    {
        if (codePage.multiByte && codePage.isLead[(unsigned char)text[at]] && at + 1 < text.size())
            return 2;
        return 1;
    }
    bool Literal(const char* s)
    {
        size_t n = strlen(s);
        if (text.compare(at, n, s) != 0)
            return false;
        at += n;
        return true;
    }
    // A quoted name as the interpreter reads it; percent: "%%" stands for
    // one '%' and a lone one would be expanded.
    bool Quoted(const std::string& want, bool percentDoubled, int* percents = nullptr)
    {
        if (!Literal("\""))
            return false;
        std::string got;
        while (at < text.size() && text[at] != '"') {
            size_t w = Width();
            if (w == 1 && text[at] == '%' && percents)
                ++*percents;
            if (w == 1 && text[at] == '%' && percentDoubled) {
                if (at + 1 >= text.size() || text[at + 1] != '%')
                    return false;
                ++at;
            }
            if (w == 1 && (text[at] == '\r' || text[at] == '\n'))
                return false;
            got.append(text, at, w);
            at += w;
        }
        return Literal("\"") && got == want;
    }
};

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // First byte: the family and the code pages of the script (OEM) and of
    // the command line (ANSI); then four paths, each ended by a NUL byte.
    bool nt = data[0] & 1;
    LeadByteTable oem{}, ansi{};
    for (LeadByteTable* t : {&oem, &ansi}) {
        t->multiByte = (data[0] & (t == &oem ? 2 : 4)) != 0;
        for (int c = 0; c < 256; ++c)
            t->isLead[c] = t->multiByte && c >= 0x81 && c <= 0xFE;
    }
    LeadBytes() = ansi;
    std::string field[4];
    size_t f = 0;
    for (size_t i = 1; i < size && f < 4; ++i) {
        if (data[i] == 0)
            ++f;
        else
            field[f] += (char)data[i];
    }
    const std::string &exe = field[0], &folder = field[1], &script = field[2], &interpreter = field[3];

    std::vector<char> text(RemovalScriptCapacity + 1, '#');
    size_t length = 12345;
    if (ComposeRemovalScript(text.data(), RemovalScriptCapacity, nt, oem, exe.c_str(), folder.c_str(), script.c_str(),
                             &length)) {
        Check(length < RemovalScriptCapacity && text[length] == '\0');
        std::string s(text.data(), length);
        Reader r{s, oem, 0};
        if (!nt)
            Check(r.Literal("start /wait "));
        Check(r.Quoted(exe, true) && r.Literal(" /wait\r\n"));
        for (int i = 0; i < 5; ++i)
            Check(r.Literal("del ") && r.Quoted(exe, true) && r.Literal("\r\nrd ") && r.Quoted(folder, true) &&
                  r.Literal("\r\nif not exist ") && r.Quoted(exe, true) && r.Literal(" goto done\r\n"));
        Check(r.Literal(":done\r\nif exist ") && r.Quoted(exe, true) && r.Literal(" ") && r.Quoted(exe, true) &&
              r.Literal(" /warning\r\ndel ") && r.Quoted(script, true) && r.at == s.size());
    } else {
        Check(text[0] == '\0');
    }
    Check(text[RemovalScriptCapacity] == '#');

    std::vector<char> command(InterpreterCommandCapacity + 1, '#');
    if (ComposeInterpreterCommand(command.data(), InterpreterCommandCapacity, nt, interpreter.c_str(), script.c_str())) {
        std::string s(command.data());
        Reader r{s, ansi, 0};
        Check(r.Quoted(interpreter, false) && r.Literal(nt ? " /d /v:off /c \"" : " /c "));
        // There no '%' can be escaped: two could enclose a variable name.
        int percents = 0;
        Check(r.Quoted(script, false, &percents) && r.Literal(nt ? "\"" : "") && r.at == s.size());
        Check(percents < 2);
    } else {
        Check(command[0] == '\0');
    }
    Check(command[InterpreterCommandCapacity] == '#');
    return 0;
}
