#include "uninstall/removal_script.h"

#include <windows.h>
#include <string.h>

#include "lang/messages.h"
#include "support/code_page.h"
#include "support/exit_codes.h"
#include "support/guarded_deletion.h"
#include "support/platform.h"
#include "support/product_names.h"
#include "support/test_hooks.h"
#include "support/text.h"
#include "uninstall/manual_deletion.h"
#include "uninstall/removal_text.h"

// The interpreter reads a batch file in the OEM code page, while the system
// gives this program its paths in the ANSI one. A path goes into the script
// converted exactly; where it has no exact form there (or the interpreter
// would read it as another name), its short form is tried the same way. The
// short form comes first where asked: it keeps the 95 family's lines short.
static bool InterpreterForm(const char* path, const LeadByteTable& oem, char* out, size_t capacity, bool shortFirst)
{
    char shortPath[PathCapacity];
    DWORD n = GetShortPathNameA(path, shortPath, sizeof shortPath);
    const char* forms[2] = {path, n && n < sizeof shortPath ? shortPath : NULL};
    for (int i = 0; i < 2; ++i) {
        const char* form = forms[i ^ shortFirst];
        if (form && ConvertExactly(CP_ACP, CP_OEMCP, form, out, capacity) &&
            ScriptPathRefusal(out, oem) == PathRefusal::None)
            return true;
    }
    return false;
}

// COMSPEC, or when it is unset or empty the system's own interpreter.
static bool Interpreter(char* path)
{
    bool nt = NtFamily();
    path[0] = '\0';
    DWORD n = GetEnvironmentVariableA("COMSPEC", path, PathCapacity);
    if (n >= PathCapacity)
        return false;
    if (n != 0)
        return true;
    UINT m = nt ? GetSystemDirectoryA(path, PathCapacity) : GetWindowsDirectoryA(path, PathCapacity);
    return m != 0 && m < PathCapacity && JoinPath(path, PathCapacity, path, nt ? "cmd.exe" : "COMMAND.COM");
}

// The script's text and the command line that starts it; script gets the
// file's path. Everything is composed before the file is made, so a refused
// path leaves no script behind.
static bool Compose(const char* executable, char* script, char* text, size_t* length, char* command)
{
    char folder[PathCapacity];
    if (!CurrentFolder(folder))
        return false;
    // The temporary folder ends in a backslash.
    char temp[PathCapacity];
    if (!TempFolder(temp) || !CopyText(script, PathCapacity, temp) ||
        !AppendText(script, PathCapacity, RemovalScriptFile))
        return false;

    LeadByteTable oem;
    CodePageLeadBytes(CP_OEMCP, oem);
    char executableForm[PathCapacity];
    char folderForm[PathCapacity];
    char scriptForm[PathCapacity];
    char interpreter[PathCapacity];
    bool nt = NtFamily();
    // The paths as they are, then, for a line the 95 family's interpreter
    // would cut, by their short forms. The script's own name is ASCII, the
    // same in every OEM code page.
    for (int shortFirst = 0; shortFirst < 2 - nt; ++shortFirst)
        if (InterpreterForm(executable, oem, executableForm, sizeof executableForm, shortFirst) &&
            InterpreterForm(folder, oem, folderForm, sizeof folderForm, shortFirst) &&
            InterpreterForm(temp, oem, scriptForm, sizeof scriptForm, shortFirst) &&
            AppendText(scriptForm, sizeof scriptForm, RemovalScriptFile) &&
            ComposeRemovalScript(text, RemovalScriptCapacity, nt, oem, executableForm, folderForm, scriptForm,
                                 length, SilentMode))
            return Interpreter(interpreter) &&
                   ComposeInterpreterCommand(command, InterpreterCommandCapacity, nt, interpreter, script);
    return false;
}

// A script that could not be written whole is removed: a cut-off line
// would be a different command (README.md: What a killed run leaves).
static bool WriteScript(const char* path, const char* text, size_t length)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, text, (DWORD)length, &written, NULL) && written == length;
    ok = CloseHandle(file) && ok;
    if (!ok)
        GuardedDeleteFile(path);
    return ok;
}

bool RemovalScriptWaiting(const char* executable)
{
    char script[PathCapacity];
    char text[RemovalScriptCapacity];
    size_t length = 0;
    char command[InterpreterCommandCapacity];
    if (!Compose(executable, script, text, &length, command))
        return false;
    HANDLE file = CreateFileA(script, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char found[RemovalScriptCapacity];
    // Asked for more than the script holds: a longer file reads longer.
    DWORD got = 0;
    bool same = ReadFile(file, found, sizeof found, &got, NULL) && got == length && memcmp(found, text, length) == 0;
    CloseHandle(file);
    return same;
}

void StartRemovalScript(const char* executable, void (*afterWritten)(void*), void* context)
{
    char script[PathCapacity];
    char text[RemovalScriptCapacity];
    size_t length = 0;
    char command[InterpreterCommandCapacity];
    bool nt = NtFamily();
    TEST_FAULT_POINT();
    bool written = Compose(executable, script, text, &length, command) && WriteScript(script, text, length);
    TEST_FAULT_POINT();
    if (afterWritten)
        afterWritten(context);
    TEST_FAULT_POINT();
    // Whatever keeps the script from running, the user is told what is left.
    if (!written) {
        ShowManualDeletionMessage(executable);
        return;
    }

    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    DWORD creationFlags = 0;
    HANDLE nul = INVALID_HANDLE_VALUE;
    if (nt) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    } else {
        // Inheritable, or the child's standard handles would name whatever
        // it holds at that value. Set field by field, not from a template
        // in writable data.
        SECURITY_ATTRIBUTES inherited;
        inherited.nLength = sizeof inherited;
        inherited.lpSecurityDescriptor = NULL;
        inherited.bInheritHandle = TRUE;
        nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, NULL);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
        creationFlags = DETACHED_PROCESS;
    }

    // Neither this process nor the interpreter may keep the installation
    // folder as its current directory, or "rd" could not remove it.
    SetCurrentDirectoryA("..");
    PROCESS_INFORMATION process;
    BOOL started = CreateProcessA(NULL, command, NULL, NULL, TRUE, creationFlags, NULL, NULL, &startup, &process);
    TEST_FAULT_POINT();
    if (!nt)
        CloseHandle(nul);
    if (!started) {
        GuardedDeleteFile(script);
        ShowManualDeletionMessage(executable);
    }
    ExitProcess(!started ? ExitNoScript : SilentMode && ManualDeletionNamed ? ExitLeftOver : ExitDone);
}
