/*
 * Drives the installed program through its dialogs and message boxes from outside and records what
 * they show in a ProgramView. ObserveDialogs runs the setup and reads each dialog before pressing
 * the button that moves on; ObserveMessages relies on the registry entries and shortcuts that such
 * a setup leaves, so it comes second. A window that does not appear is not reported as an error
 * here: its fields stay empty or its entry is absent from view.dialogs.
 */
#include "wine/wt/program_view.h"

#include <shlobj.h>

#include "support/product_names.h"
#include "wine/wt/dialog_driver.h"
#include "wine/wt/shell_link.h"
#include "wine/wt/wine_test.h"

namespace wt {

namespace {

void Keep(ProgramView& view, const char* name, HWND dialog, const std::string& prefix, const char* shot)
{
    // No entry is made for a dialog that did not come up, so a caller can tell it from one with
    // empty texts.
    if (!dialog)
        return;
    view.dialogs[name] = ReadDialogScreen(dialog);
    if (!prefix.empty())
        Screenshot(dialog, prefix + "_" + shot);
}

// The message box the process shows next: caption and text; answered with
// the button.
bool AnswerBox(Child& child, int button, std::string* caption, std::string* text)
{
    HWND box = WaitForWindow(child.pi.dwProcessId, "#32770");
    if (!box)
        return false;
    *caption = Text(box);
    *text = MessageBoxText(box);
    // The texts are read before this, as the answer closes the box. Waiting until it is gone keeps
    // the next AnswerBox on the same process from finding this box again.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    WaitGone(box);
    return true;
}

}  // namespace

DialogScreen ReadDialogScreen(HWND dialog)
{
    DialogScreen screen;
    screen.caption = Text(dialog);
    HWND first = GetWindow(dialog, GW_CHILD);
    for (HWND child = first; child;) {
        // The dialogs' templates hold 16-bit ids: a static's -1 is 0xFFFF.
        screen.controls.push_back({(short)GetDlgCtrlID(child), Text(child)});
        child = GetWindow(child, GW_HWNDNEXT);
        // Windows can be reordered during the walk; coming back to the first child ends it.
        if (child == first)
            break;
    }
    RECT r;
    // A client rectangle starts at 0,0, so right and bottom are the width and height.
    GetClientRect(dialog, &r);
    screen.client.cx = r.right;
    screen.client.cy = r.bottom;
    screen.exStyle = GetWindowLongA(dialog, GWL_EXSTYLE);
    return screen;
}

void ObserveDialogs(const std::string& folder, ProgramView& view, const std::string& prefix)
{
    // Shortcuts of an earlier run would stay among the new ones.
    char programs[MAX_PATH];
    if (SHGetSpecialFolderPathA(nullptr, programs, CSIDL_PROGRAMS, FALSE))
        RemoveTree(Join(programs, ProgramGroupFolder));
    Child child;
    if (!Start(child, "\"" + Join(folder, "Uninstall.exe") + "\" /setup", folder))
        return;
    DWORD pid = child.pi.dwProcessId;
    HWND setup = WaitForDialogWith(pid, 5119);
    Keep(view, "SETUPDLG", setup, prefix, "setup");
    if (setup) {
        // The items dialog is opened from the setup dialog and cancelled again before OK is
        // pressed there.
        PressLater(setup, 5121);
        HWND items = WaitForDialogWith(pid, 109);
        Keep(view, "CONTEXTITEMS", items, prefix, "context_items");
        if (items) {
            PressLater(items, IDCANCEL);
            WaitGone(items);
        }
        PressLater(setup, IDOK);
        WaitGone(setup);
        HWND done = WaitForDialogWith(pid, 5107, 15000, 5119);
        Keep(view, "DONEDLG", done, prefix, "done");
        if (done)
            PressLater(done, IDOK);
    }
    // A program stuck on an unexpected window is ended after 30 seconds.
    if (child.Wait(30000) == STILL_ACTIVE)
        child.Kill();
    // The program group's folder window, opened on the program's behalf.
    Sleep(500);
    CloseOtherWindows(pid);
}

void ObserveMessages(const std::string& folder, ProgramView& view)
{
    // The two arrays run in parallel: docTypes[i] is read into *into[i]. An absent key yields
    // ReadString's "<missing>", not an empty text.
    const char* docTypes[] = {"Molvane", "Molvane.ZIP", "Molvane.REV"};
    std::string* into[] = {&view.nativeType, &view.zipType, &view.recoveryType};
    for (int i = 0; i < 3; ++i)
        *into[i] = ReadString(HKEY_CLASSES_ROOT, docTypes[i], "");
    view.displayName = ReadString(HKEY_LOCAL_MACHINE,
                                  "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Molvane archiver",
                                  "DisplayName");
    char programs[MAX_PATH];
    if (SHGetSpecialFolderPathA(nullptr, programs, CSIDL_PROGRAMS, FALSE))
        for (const std::string& name : FolderEntries(Join(programs, ProgramGroupFolder)))
            view.groupLinks.insert(name);

    std::string exe = "\"" + Join(folder, "Uninstall.exe") + "\"";
    // Deleted before the runs below, because the second one needs the list file to be absent to
    // bring up its error box.
    DeleteFileA(Join(folder, "Uninstall.lst").c_str());
    {
        // Each run has its own block, so that Child's destructor ends a program still running
        // after the wait before the next one starts.
        Child child;
        if (Start(child, exe, folder))
            AnswerBox(child, IDNO, &view.confirmCaption, &view.confirmText);
        child.Wait(10000);
    }
    {
        Child child;
        std::string caption, text;
        // The confirmation comes up again and was recorded by the first run, so its texts go into
        // locals. The error box is awaited only once the confirmation has been answered with Yes.
        if (Start(child, exe, folder) && AnswerBox(child, IDYES, &caption, &text))
            AnswerBox(child, IDOK, &view.listErrorCaption, &view.listErrorText);
        child.Wait(10000);
    }
    {
        Child child;
        if (Start(child, exe + " /warning", folder))
            AnswerBox(child, IDOK, &view.warningCaption, &view.warningText);
        child.Wait(10000);
    }
}

}  // namespace wt
