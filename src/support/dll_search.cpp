#include "support/dll_search.h"

#include "support/platform.h"
#include "support/text.h"

// What a run loads beyond kernel32, advapi32 and msvcrt, traced under Wine
// (WINEDEBUG=+loaddll) in setup (with and without its dialogs), uninstall,
// "/wait" and "/warning":
//   by the program, at the first call of each (src/runtime/delay_load.cpp):
//     user32, gdi32, ole32, shell32; riched32 for the setup dialog;
//     xqvlng.dll, the language module, by its full path on purpose;
//   imported by those: version, imm32 (user32), combase, rpcrt4 (ole32),
//     shlwapi, shcore (shell32), riched20, oleaut32, usp10 (riched32),
//     and under Wine zlib1 and win32u (user32, gdi32);
//   loaded by those while they run: imm32, uxtheme and msimg32 (the first
//     window), ole32 (imm32, for a message box), comctl32 6 (through the
//     manifest's activation context, from the side-by-side store), and
//     under Wine its display driver winex11.drv, which no Windows has;
//   before the entry, by the loader: kernel32, kernelbase, ntdll, advapi32,
//     sechost, msvcrt, ucrtbase, which the program cannot choose (Windows
//     keeps them among its known DLLs), and under Wine reporting the 95
//     family its 16-bit kernel (krnl386.exe16, system.drv16, comm.drv16).
// Where kernel32 can restrict the search to the system folder (Windows 7
// with its update, and later), every load by name looks there alone; where
// it cannot, the current folder leaves the search where kernel32 has
// SetDllDirectory. Either way the program's own DLLs are loaded by their
// full paths, their imports looked for in the system folder first, and
// before the first of them the DLLs that system code loads by name while it
// runs, so that those later loads find them loaded. With the search
// restricted only the last two are needed: Wine resolves the delayed
// imports of its own DLLs (ole32 of imm32, msimg32) through the
// application's folder all the same. imm32 comes first: user32, which it
// brings in, loads imm32 by name as it starts.
static const char* const LoadedLater[] = {"imm32.dll", "uxtheme.dll", "msimg32.dll", "ole32.dll"};
enum { DelayedImports = 2 };

static bool g_searchRestricted;
static bool g_loadedLater;

void RestrictDllSearch()
{
    typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
    typedef BOOL(WINAPI * SetDllDirectoryFn)(LPCSTR);
    SetDefaultDllDirectoriesFn restrictSearch = (SetDefaultDllDirectoriesFn)KernelExport("SetDefaultDllDirectories");
    g_searchRestricted = restrictSearch && restrictSearch(LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (g_searchRestricted)
        return;
    SetDllDirectoryFn setDirectory = (SetDllDirectoryFn)KernelExport("SetDllDirectoryA");
    if (setDirectory)
        setDirectory("");
}

static HMODULE LoadFromSystemFolder(const char* name)
{
    char path[PathCapacity];
    UINT n = GetSystemDirectoryA(path, sizeof path);
    if (n == 0 || n >= sizeof path || !JoinPath(path, sizeof path, path, name))
        return NULL;
    return LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE LoadSystemLibrary(const char* name)
{
    if (!g_loadedLater) {
        g_loadedLater = true;
        for (size_t i = g_searchRestricted ? DelayedImports : 0; i < sizeof LoadedLater / sizeof LoadedLater[0]; ++i)
            LoadFromSystemFolder(LoadedLater[i]);
    }
    return LoadFromSystemFolder(name);
}
