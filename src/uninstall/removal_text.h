// The removal script's bytes and the command line that starts it. Every path
// goes into the batch text enclosed in double quotes, and the interpreter
// must read back exactly that path: a path it would read differently is
// refused, never written.
#pragma once
#include <stddef.h>

#include "support/platform.h"
#include "support/text.h"

enum {
    // The longest line of a batch file the 95 family's interpreter reads
    // whole, in bytes without its line end.
    Batch95LineLimit = 127,
    // Nineteen quoted paths, each up to 1023 bytes with every '%' doubled,
    // and the fixed text around them.
    RemovalScriptCapacity = 19 * (2 * PathCapacity + 2) + 512,
    InterpreterCommandCapacity = 2 * PathCapacity + 32
};

// Why a path cannot be handed to the interpreter as written. Blanks,
// & ( ) ^ ! ' , ; = [ ] { } ~ @ # and letters of any code page are carried by
// the double quotes (with '%' doubled in the script and delayed expansion
// switched off); what is left cannot be carried by any quoting. The first
// four kinds are characters that Windows allows in no file name, so only a
// path that does not name a file at all meets them:
enum class PathRefusal {
    None,
    // A byte below 0x20: a line break would start another command.
    ControlCharacter,
    // '"' would end the quoted name.
    Quote,
    // '*' and '?' are patterns to "del" and "if exist".
    Wildcard,
    // '<', '>' and '|' would be taken for redirection and pipes.
    Redirection,
    // A double-byte lead byte at the very end: the interpreter would read
    // it together with the closing quote.
    SplitCharacter,
    // A component ending in a dot, or a last component ending in a blank:
    // the system's path parsing drops them, so the text names another file.
    // (Such a path may still be carried by its short form.)
    TrailingDotOrBlank,
    // Only on the interpreter's command line: two '%' could enclose a
    // variable name that the interpreter expands there, and no escape
    // works inside quotes. One '%' alone is left as it is.
    PercentPair,
};

// The characters of the script are stepped through with the lead bytes of
// the code page the script is written in.
PathRefusal ScriptPathRefusal(const char* path, const LeadByteTable& codePage);
// The same for the script's path on the interpreter's command line, which
// is in the ANSI code page.
PathRefusal CommandPathRefusal(const char* path);

// The whole script: the starting line of the family, the retry block five
// times and the end, without a line end after the last line. The paths are
// in the interpreter's code page, which codePage describes. length gets the
// byte count. False, with dst empty, when a path is refused, the text does
// not fit, or a line of the 95 family's script would pass Batch95LineLimit.
// silent: the warning that the executable is left is started silent too,
// and shows nothing.
bool ComposeRemovalScript(char* dst, size_t capacity, bool ntFamily, const LeadByteTable& codePage,
                          const char* executable, const char* folder, const char* script, size_t* length,
                          bool silent = false);

// NT family: "interpreter" /d /v:off /c ""script"": no AutoRun commands, no
// delayed expansion whatever the registry says (a '!' in a path stays
// text), and the script's quoted path enclosed in one more pair of quotes,
// which cmd strips, so a path holding blanks together with '&' or
// parentheses stays one quoted name. 95 family: "interpreter" /c "script".
// False, with dst empty, when refused or too long.
bool ComposeInterpreterCommand(char* dst, size_t capacity, bool ntFamily, const char* interpreter,
                               const char* script);
