/* Loaded by a test into a process of the program under test, to read what
   only a window's own process can read under Wine: the icons and fonts its
   windows hold (their handles mean nothing in another process), a dialog's
   base units (MapDialogRect fails for another process's dialog) and the tab
   order; and to hear the shell's change notifications, which Wine hands
   only to windows of the process that sends them. It changes nothing the
   program does.

   The test hooks CallInside into the thread of one of the program's
   windows and sends that window the message InsideViewMessage: the routine
   runs in the window's own thread, at a point where it takes a message,
   never in the middle of what the program does (support/inside_view.cpp
   says why no thread is made for it). The message's wParam is where the
   routine lies from this module's base, its lParam a block of BlockSize
   bytes of the process's memory holding the request as a text; the reply
   text replaces it, and the routine's result goes in the block's tail. */
#include <windows.h>
#include <shlobj.h>
#include <stdarg.h>

#include "wine/wt/inside_view/call_block.h"

/* A reply that does not fit is no reply: a description short of some of
   its lines would pass for a window with fewer controls. */
struct Reply {
    char* text;
    int used;
    BOOL overflow;
};

static void Put(struct Reply* reply, const char* format, ...)
{
    char line[1100];
    va_list args;
    int n;
    va_start(args, format);
    n = wvsprintfA(line, format, args);
    va_end(args);
    if (n < 0 || reply->used + n >= ReplyRoom) {
        reply->overflow = TRUE;
        return;
    }
    CopyMemory(reply->text + reply->used, line, n);
    reply->used += n;
    reply->text[reply->used] = '\0';
}

static DWORD ParseHex(const char* text)
{
    DWORD value = 0;
    for (;; ++text) {
        char c = *text;
        if (c >= '0' && c <= '9')
            value = value * 16 + (c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + (c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value = value * 16 + (c - 'A' + 10);
        else
            return value;
    }
}

/* Icons are named by what they are: one of the system's stock icons, or an
   icon group of the executable or of a language module beside it, loaded
   the way LoadIcon loads them (shared, so a loaded one is the same handle). */
struct IconSearch {
    HICON icon;
    HMODULE module;
    char name[64];
};

static BOOL CALLBACK MatchIconGroup(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR lp)
{
    struct IconSearch* search = (struct IconSearch*)lp;
    (void)type;
    if (LoadIconA(module, name) != search->icon)
        return TRUE;
    if (IS_INTRESOURCE(name))
        wsprintfA(search->name, "#%u", (unsigned)(ULONG_PTR)name);
    else if (lstrlenA(name) < (int)sizeof search->name)
        lstrcpyA(search->name, name);
    else
        lstrcpyA(search->name, "other");  /* not cut into another name */
    return FALSE;
}

static void IconName(HICON icon, char* out)
{
    static const struct {
        LPCSTR id;
        const char* name;
    } stock[] = {
        {IDI_APPLICATION, "application"}, {IDI_HAND, "error"},       {IDI_QUESTION, "question"},
        {IDI_EXCLAMATION, "warning"},     {IDI_ASTERISK, "information"}, {IDI_WINLOGO, "winlogo"},
    };
    const char* modules[2] = {NULL, "xqvlng.dll"};
    unsigned i;
    if (!icon) {
        lstrcpyA(out, "none");
        return;
    }
    for (i = 0; i < sizeof stock / sizeof stock[0]; ++i)
        if (LoadIconA(NULL, stock[i].id) == icon) {
            lstrcpyA(out, stock[i].name);
            return;
        }
    for (i = 0; i < 2; ++i) {
        struct IconSearch search;
        search.icon = icon;
        search.module = GetModuleHandleA(modules[i]);
        search.name[0] = '\0';
        if (!search.module)
            continue;
        EnumResourceNamesA(search.module, (LPCSTR)RT_GROUP_ICON, MatchIconGroup, (LONG_PTR)&search);
        if (search.name[0]) {
            wsprintfA(out, "%s%s%s", i ? modules[i] : "", i ? ":" : "", search.name);
            return;
        }
    }
    lstrcpyA(out, "other");
}

/* "FACE-IN-HEX HEIGHT WEIGHT CHARSET", or "-" for a window without a font
   of its own (the system font). */
static void PutFont(struct Reply* reply, HWND window)
{
    HFONT font = (HFONT)SendMessageA(window, WM_GETFONT, 0, 0);
    LOGFONTA f;
    int i;
    if (!font || GetObjectA(font, sizeof f, &f) != sizeof f) {
        Put(reply, " -");
        return;
    }
    Put(reply, " ");
    for (i = 0; i < LF_FACESIZE && f.lfFaceName[i]; ++i)
        Put(reply, "%02X", (unsigned)(BYTE)f.lfFaceName[i]);
    Put(reply, " %d %d %u", (int)f.lfHeight, (int)f.lfWeight, (unsigned)f.lfCharSet);
}

/* Request: the window's handle in hex. Reply, a line each:
     window STYLE EXSTYLE LEFT TOP RIGHT BOTTOM    (screen)
     client LEFT TOP WIDTH HEIGHT                  (screen)
     work LEFT TOP RIGHT BOTTOM                    (the work area)
     base X Y                                      (dialogs only)
     owner HWND LEFT TOP                           (its client, screen; owned windows only)
     bigicon NAME
     font FACE HEIGHT WEIGHT CHARSET
     control ID CLASS STYLE EXSTYLE X Y W H ICON FACE HEIGHT WEIGHT CHARSET
                                                   (children in window order, client pixels)
     tab ID ID ...                                 (dialogs only) */
__declspec(dllexport) DWORD WINAPI Describe(LPVOID block)
{
    struct Reply reply;
    HWND window = (HWND)(ULONG_PTR)ParseHex((const char*)block), child, owner;
    RECT r, work;
    POINT origin = {0, 0};
    char icon[80];
    BOOL dialog;
    reply.text = (char*)block;
    reply.used = 0;
    reply.overflow = FALSE;
    reply.text[0] = '\0';
    if (!IsWindow(window))
        return 0;
    GetWindowRect(window, &r);
    Put(&reply, "window %lX %lX %ld %ld %ld %ld\n", (DWORD)GetWindowLongA(window, GWL_STYLE),
        (DWORD)GetWindowLongA(window, GWL_EXSTYLE), r.left, r.top, r.right, r.bottom);
    ClientToScreen(window, &origin);
    GetClientRect(window, &r);
    Put(&reply, "client %ld %ld %ld %ld\n", origin.x, origin.y, r.right, r.bottom);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    Put(&reply, "work %ld %ld %ld %ld\n", work.left, work.top, work.right, work.bottom);
    SetRect(&r, 0, 0, 4, 8);
    dialog = MapDialogRect(window, &r);
    if (dialog)
        Put(&reply, "base %ld %ld\n", r.right, r.bottom);
    owner = GetWindow(window, GW_OWNER);
    if (owner) {
        POINT at = {0, 0};
        ClientToScreen(owner, &at);
        Put(&reply, "owner %lX %ld %ld\n", (DWORD)(ULONG_PTR)owner, at.x, at.y);
    }
    IconName((HICON)SendMessageA(window, WM_GETICON, ICON_BIG, 0), icon);
    Put(&reply, "bigicon %s\nfont", icon);
    PutFont(&reply, window);
    Put(&reply, "\n");
    for (child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char cls[64] = "";
        POINT at;
        DWORD style = (DWORD)GetWindowLongA(child, GWL_STYLE);
        GetClassNameA(child, cls, sizeof cls);
        GetWindowRect(child, &r);
        at.x = r.left;
        at.y = r.top;
        ScreenToClient(window, &at);
        lstrcpyA(icon, "-");
        if (lstrcmpiA(cls, "Static") == 0 && (style & SS_TYPEMASK) == SS_ICON)
            IconName((HICON)SendMessageA(child, STM_GETICON, 0, 0), icon);
        Put(&reply, "control %d %s %lX %lX %ld %ld %ld %ld %s", GetDlgCtrlID(child), cls, style,
            (DWORD)GetWindowLongA(child, GWL_EXSTYLE), at.x, at.y, r.right - r.left, r.bottom - r.top, icon);
        PutFont(&reply, child);
        Put(&reply, "\n");
    }
    if (dialog) {
        HWND first = GetNextDlgTabItem(window, NULL, FALSE), at = first;
        int n = 0;
        Put(&reply, "tab");
        while (at && n++ < 256) {
            Put(&reply, " %d", GetDlgCtrlID(at));
            at = GetNextDlgTabItem(window, at, FALSE);
            if (at == first)
                break;
        }
        Put(&reply, "\n");
    }
    if (reply.overflow) {
        reply.text[0] = '\0';
        return 0;
    }
    return (DWORD)reply.used;
}

/* The shell notifications heard, a line each appended to a file: the event
   id in hex, a blank, and what the default value of one key below
   HKEY_CLASSES_ROOT held when it came ("<missing>" when there was none),
   so that a test sees whether it came after the change it announces. */
static char g_noticeLog[MAX_PATH];
static char g_noticeKey[256];
static HANDLE g_listening;
enum { NoticeMessage = WM_APP + 17 };

static LRESULT CALLBACK NoticeWindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp)
{
    if (message == NoticeMessage) {
        char line[600], value[512];
        LONG size = sizeof value;
        DWORD written;
        HANDLE file;
        int n;
        if (RegQueryValueA(HKEY_CLASSES_ROOT, g_noticeKey, value, &size) != ERROR_SUCCESS)
            lstrcpyA(value, "<missing>");
        n = wsprintfA(line, "%08lX %s\r\n", (DWORD)lp, value);
        file = CreateFileA(g_noticeLog, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS, 0,
                           NULL);
        if (file != INVALID_HANDLE_VALUE) {
            WriteFile(file, line, (DWORD)n, &written, NULL);
            CloseHandle(file);
        }
        return 0;
    }
    return DefWindowProcA(window, message, wp, lp);
}

/* Looked up here: a reader that only describes windows leaves shell32
   unloaded in a process that has not loaded it. */
typedef ULONG(WINAPI* RegisterNotify)(HWND, int, LONG, UINT, int, const SHChangeNotifyEntry*);
static RegisterNotify shell32Register;

static DWORD WINAPI NoticeThread(LPVOID unused)
{
    WNDCLASSA wc;
    HWND window;
    MSG msg;
    SHChangeNotifyEntry everything;
    (void)unused;
    ZeroMemory(&wc, sizeof wc);
    wc.lpfnWndProc = NoticeWindowProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "InsideViewNotices";
    RegisterClassA(&wc);
    window = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, wc.hInstance, NULL);
    everything.pidl = NULL;
    everything.fRecursive = TRUE;
    if (!window || !shell32Register ||
        !shell32Register(window, SHCNRF_ShellLevel | SHCNRF_InterruptLevel, SHCNE_ALLEVENTS, NoticeMessage, 1,
                         &everything)) {
        SetEvent(g_listening);
        return 1;
    }
    SetEvent(g_listening);
    while (GetMessageA(&msg, NULL, 0, 0) > 0)
        DispatchMessageA(&msg);
    return 0;
}

/* Request: the file that receives the notifications, a line feed, the key
   whose default value each line notes; either too long for its buffer is
   refused. Returns once the window is registered: 1, or 0 when it could
   not be (or not within 10 s). Once per process. */
__declspec(dllexport) DWORD WINAPI ListenForShellChanges(LPVOID block)
{
    const char* request = (const char*)block;
    const char* key = request;
    HANDLE thread;
    DWORD code = 0;
    if (g_listening)
        return 0;
    while (*key && *key != '\n')
        ++key;
    if (!*key || key - request >= (int)sizeof g_noticeLog || lstrlenA(key + 1) >= (int)sizeof g_noticeKey)
        return 0;
    CopyMemory(g_noticeLog, request, key - request);
    g_noticeLog[key - request] = '\0';
    lstrcpyA(g_noticeKey, key + 1);
    shell32Register = (RegisterNotify)(void (*)(void))GetProcAddress(LoadLibraryA("shell32.dll"),
                                                                      "SHChangeNotifyRegister");
    g_listening = CreateEventA(NULL, TRUE, FALSE, NULL);
    thread = CreateThread(NULL, 0, NoticeThread, NULL, 0, NULL);
    if (!thread)
        return 0;
    if (WaitForSingleObject(g_listening, 10000) == WAIT_OBJECT_0)
        GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    return code == STILL_ACTIVE;
}

typedef DWORD(WINAPI* Routine)(LPVOID);

/* The hook the test sets on the window's thread. The module pins itself on
   its first call: the hook's own load would be undone after the call, and
   a listening thread runs on in it. */
__declspec(dllexport) LRESULT CALLBACK CallInside(int code, WPARAM wp, LPARAM lp)
{
    static UINT message;
    const CWPSTRUCT* sent = (const CWPSTRUCT*)lp;
    if (!message)
        message = RegisterWindowMessageA(InsideViewMessage);
    if (code == HC_ACTION && sent && message && sent->message == message && sent->lParam) {
        HMODULE self = NULL;
        struct Tail* tail = (struct Tail*)((char*)sent->lParam + ReplyRoom);
        if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                               (LPCSTR)CallInside, &self) &&
            tail->ran != RanMark) {
            Routine routine = (Routine)(void (*)(void))((char*)self + sent->wParam);
            tail->result = routine((LPVOID)sent->lParam);
            tail->ran = RanMark;
        }
    }
    return CallNextHookEx(NULL, code, wp, lp);
}
