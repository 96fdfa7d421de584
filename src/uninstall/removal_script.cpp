#include "uninstall/removal_script.h"

#include <windows.h>

#include "support/platform.h"
#include "support/product_names.h"
#include "support/text.h"
#include "uninstall/removal_text.h"

// A script that could not be written whole is removed: a cut-off line
// would be a different command.
static bool WriteScript(const char* path, const char* text, size_t length)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, text, (DWORD)length, &written, NULL) && written == length;
    ok = CloseHandle(file) && ok;
    if (!ok)
        DeleteFileA(path);
    return ok;
}

void StartRemovalScript()
{
    char executable[PathCapacity];
    char folder[PathCapacity];
    char script[PathCapacity];
    if (!ModulePath(executable))
        return;
    DWORD n = GetCurrentDirectoryA(sizeof folder, folder);
    if (n == 0 || n >= sizeof folder)
        return;
    n = GetTempPathA(sizeof script, script);
    if (n == 0 || n >= sizeof script || !AppendText(script, sizeof script, RemovalScriptFile))
        return;

    char interpreter[PathCapacity];
    interpreter[0] = '\0';
    n = GetEnvironmentVariableA("COMSPEC", interpreter, sizeof interpreter);
    if (n >= sizeof interpreter)
        return;
    if (n == 0)
        interpreter[0] = '\0';

    // Everything is composed before the file is made, so a refused path
    // leaves no script behind.
    bool nt = NtMajorVersion() != 0;
    char text[RemovalScriptCapacity];
    size_t length = 0;
    char command[InterpreterCommandCapacity];
    if (!ComposeRemovalScript(text, sizeof text, nt, executable, folder, script, &length) ||
        !ComposeInterpreterCommand(command, sizeof command, nt, interpreter, script) ||
        !WriteScript(script, text, length))
        return;

    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    DWORD creationFlags = 0;
    HANDLE nul = INVALID_HANDLE_VALUE;
    if (nt) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    } else {
        nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, 0, NULL);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
        creationFlags = DETACHED_PROCESS;
    }

    // Neither this process nor the interpreter may keep the installation
    // folder as its current directory, or "rd" could not remove it.
    SetCurrentDirectoryA("..");
    PROCESS_INFORMATION process;
    CreateProcessA(NULL, command, NULL, NULL, TRUE, creationFlags, NULL, NULL, &startup, &process);
    if (!nt)
        CloseHandle(nul);
    ExitProcess(0);
}
