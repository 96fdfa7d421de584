// wine-versions: win10 win98
// The setup program's own dialogs under a translation file: texts, the
// rescaled setup dialog against the formulas, the mirrored layout, and the
// help topic of each dialog; the messages of the uninstaller translated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/language_file.h"
#include "res/resource_ids.h"
#include "wine/wt/dialog_driver.h"
#include "wine/wt/translation_file.h"
#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"
#include "wine/wt/winhelp_stand_in.h"

namespace {

using wt::TranslationFile;

std::string Entry(TranslationKind kind, const char* context, const std::string& text, const std::string& translation)
{
    // For dialog entries the context is the dialog's name, such as "SETUPDLG"; message entries
    // belong to no dialog and pass nullptr.
    return wt::TranslationEntry(kind, context, text, translation);
}

// Reads a window's text across the process boundary. GetWindowText does not fetch a control's text
// from another process, so WM_GETTEXT is sent, for which Windows carries the buffer over.
std::string ForeignText(HWND w)
{
    char text[1024] = "";
    DWORD_PTR got = 0;
    // A hung program costs at most five seconds instead of blocking the test. On failure the
    // buffer keeps its initial empty string, so the caller sees "". Texts over 1023 bytes are cut.
    SendMessageTimeoutA(w, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_ABORTIFHUNG, 5000, &got);
    return text;
}

struct Control {
    int id;
    std::string text;
    RECT rect;  // screen
};

// A snapshot held by value: the comparisons run after the process that showed the dialog has
// ended.
struct Shown {
    std::string caption;
    RECT window{}, client{};
    LONG exStyle = 0;
    // In sibling order. The comparisons pair controls of two runs by index, so this order has to
    // be kept.
    std::vector<Control> controls;
};

Shown Look(HWND dialog)
{
    Shown s;
    s.caption = ForeignText(dialog);
    GetWindowRect(dialog, &s.window);
    // A client rectangle starts at 0,0, so right and bottom are the client width and height; the
    // scaling formulas use them that way.
    GetClientRect(dialog, &s.client);
    s.exStyle = GetWindowLongA(dialog, GWL_EXSTYLE);
    // Visits direct children only; windows inside a control are not recorded.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        Control control{GetDlgCtrlID(c), ForeignText(c), {}};
        GetWindowRect(c, &control.rect);
        s.controls.push_back(control);
    }
    return s;
}

void ExpectSameGeometry(const Shown& a, const Shown& b, const char* what)
{
    EXPECT_TRUE(EqualRect(&a.window, &b.window)) << what;
    // Guards the indexing below. ASSERT leaves only this function, so the caller carries on after
    // a mismatch.
    ASSERT_EQ(a.controls.size(), b.controls.size()) << what;
    for (size_t i = 0; i < a.controls.size(); ++i)
        EXPECT_TRUE(EqualRect(&a.controls[i].rect, &b.controls[i].rect)) << what << " control " << a.controls[i].id;
}

// One setup run: the setup dialog, the context-menu items dialog opened from
// it and cancelled, then OK and the completion dialog.
struct SetupRun {
    // A dialog that never appeared leaves its member empty, without controls.
    Shown setup, items, done;
};

class DialogTranslation : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = "C:\\Molvane translated";
        wt::RemoveTree(folder);
        // The folder has to exist before the log is placed in it.
        wt::MakeInstallFolder(folder, wt::Build::Probe);
        log = wt::FreshTestLog(wt::Join(folder, "probe.log"));
    }
    void TearDown() override
    {
        wt::CloseOtherWindows(0);
        // Child processes inherit the environment, so the variable is removed before other tests
        // start theirs.
        SetEnvironmentVariableA("MOLVANE_TEST_LOG", nullptr);
        wt::RemoveTree(folder);
    }
    void WriteTranslation(const std::string& entries)
    {
        ASSERT_TRUE(wt::WriteWholeFile(wt::Join(folder, "uninstall.lng"), TranslationFile(entries)));
    }
    // shot: screenshot name of the setup dialog ("" none).
    SetupRun Run(const std::string& shot)
    {
        // This method returns a value, so it uses EXPECT and explicit checks: ASSERT compiles only
        // in functions returning void.
        SetupRun run;
        wt::Child child;
        EXPECT_TRUE(wt::Start(child, "\"" + wt::Join(folder, "Uninstall.exe") + "\" /setup", folder));
        // Dialogs are recognised by a control id, not by caption, because the caption changes with
        // the translation.
        HWND setup = wt::WaitForDialogWith(child.pi.dwProcessId, IDC_SELECT_ALL);
        EXPECT_TRUE(setup != NULL);
        if (!setup)
            return run;
        // Taken before the dialog is moved for the screenshot, so the recorded rectangles are
        // where the program itself put it.
        run.setup = Look(setup);
        if (!shot.empty()) {
            // Folder windows of an earlier run must not cover it, and it must
            // have painted.
            wt::CloseOtherWindows(child.pi.dwProcessId);
            SetForegroundWindow(setup);
            RedrawWindow(setup, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            // The rescaled dialog reaches past the desktop's edge; it is shot
            // from the corner and put back.
            SetWindowPos(setup, NULL, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            Sleep(1000);
            wt::Screenshot(setup, shot);
            // The baseline run takes no screenshot and never moves the dialog. Without this step,
            // a dialog placed relative to its owner would open elsewhere in the other runs and
            // fail the geometry comparison.
            SetWindowPos(setup, NULL, run.setup.window.left, run.setup.window.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        wt::PressLater(setup, IDC_CONTEXT_ITEMS);
        HWND items = wt::WaitForDialogWith(child.pi.dwProcessId, IDC_MENU_ITEM_FIRST);
        EXPECT_TRUE(items != NULL);
        if (items) {
            run.items = Look(items);
            PostMessageA(items, WM_COMMAND, IDCANCEL, 0);
            // The items dialog must be gone before the setup dialog is driven further.
            wt::WaitGone(items);
        }
        // No program group: its folder window would open over the next run.
        SendMessageA(GetDlgItem(setup, IDC_PROGRAMS), BM_SETCHECK, BST_UNCHECKED, 0);
        // The check box was cleared by a sent message, which has returned by now, so OK is handled
        // with the box already unchecked.
        wt::PressLater(setup, IDOK);
        // The wait is longer because the setup work runs between OK and this dialog.
        // IDC_SELECT_ALL marks the setup dialog, which must not be mistaken for the completion
        // dialog.
        HWND done = wt::WaitForDialogWith(child.pi.dwProcessId, IDC_HOMEPAGE, 30000, IDC_SELECT_ALL);
        EXPECT_TRUE(done != NULL);
        if (done) {
            run.done = Look(done);
            PostMessageA(done, WM_COMMAND, IDOK, 0);
        }
        // The process has to end before the next run rewrites the translation file and starts the
        // program again.
        EXPECT_EQ(0u, child.Wait(20000));
        wt::CloseOtherWindows(0);
        return run;
    }
    // Entries translating the setup dialog's caption and every control
    // with a text, as first shown without a translation.
    std::string SetupEntries(const Shown& plain)
    {
        std::string entries = Entry(TranslationKind::Dialog, "SETUPDLG", plain.caption, "Translated setup");
        // The reference points into the vector, so the pointer difference is the control's index.
        // A control with id 1001 at index 3 becomes "T1001 3"; the index keeps controls that share
        // an id apart.
        for (const Control& c : plain.controls)
            if (!c.text.empty())
                entries += Entry(TranslationKind::Dialog, "SETUPDLG", c.text, "T" + std::to_string(c.id) + " " + std::to_string(&c - &plain.controls[0]));
        return entries;
    }
    std::string folder, log;
};

void ExpectTranslated(const Shown& plain, const Shown& shown)
{
    EXPECT_EQ("Translated setup", shown.caption);
    ASSERT_EQ(plain.controls.size(), shown.controls.size());
    for (size_t i = 0; i < plain.controls.size(); ++i) {
        const std::string& was = plain.controls[i].text;
        // Controls without text got no entry and must stay empty; the others must show the string
        // SetupEntries built from the same id and index.
        EXPECT_EQ(was.empty() ? "" : "T" + std::to_string(plain.controls[i].id) + " " + std::to_string(i),
                  shown.controls[i].text)
            << "control " << plain.controls[i].id;
    }
}

// For runs whose entries concern SETUPDLG alone: the other two dialogs must match the baseline in
// place and text. The mirrored run is not checked this way, since its direction entry reaches them
// too.
void ExpectUntouched(const SetupRun& plain, const SetupRun& run)
{
    ExpectSameGeometry(plain.items, run.items, "CONTEXTITEMS");
    ExpectSameGeometry(plain.done, run.done, "DONEDLG");
    EXPECT_EQ(plain.items.caption, run.items.caption);
    EXPECT_EQ(plain.done.caption, run.done.caption);
    // Bounded by both sizes, because a count mismatch reported by ExpectSameGeometry does not stop
    // this function.
    for (size_t i = 0; i < plain.items.controls.size() && i < run.items.controls.size(); ++i)
        EXPECT_EQ(plain.items.controls[i].text, run.items.controls[i].text);
    for (size_t i = 0; i < plain.done.controls.size() && i < run.done.controls.size(); ++i)
        EXPECT_EQ(plain.done.controls[i].text, run.done.controls[i].text);
}

// Multiplies before dividing and truncates toward zero: Pct(101, 150) is 15150 / 100 = 151. The
// order matters, as 101 / 100 * 150 would give 150.
int Pct(int value, int percent) { return value * percent / 100; }

TEST_F(DialogTranslation, TranslatedRescaledAndMirroredSetupDialog)
{
    SetupRun plain = Run("");
    // Empty snapshots would let the later loops pass without comparing anything.
    ASSERT_FALSE(plain.setup.controls.empty());
    ASSERT_FALSE(plain.items.controls.empty());
    ASSERT_FALSE(plain.done.controls.empty());
    // Built once from the untranslated run, since entries are keyed by the original texts; each
    // later file is these entries plus at most one more.
    std::string entries = SetupEntries(plain.setup);

    // Translated only: nothing moves.
    WriteTranslation(entries);
    SetupRun translated = Run("setup_translated");
    ExpectTranslated(plain.setup, translated.setup);
    ExpectSameGeometry(plain.setup, translated.setup, "SETUPDLG translated");
    ExpectUntouched(plain, translated);

    // Rescaled by 150*100: the window and every control by the formulas.
    WriteTranslation(entries + Entry(TranslationKind::Dialog, "SETUPDLG", "", "150*100"));
    SetupRun rescaled = Run("setup_rescaled");
    ExpectTranslated(plain.setup, rescaled.setup);
    ExpectUntouched(plain, rescaled);
    const int h = 150, v = 100;
    const RECT& W = plain.setup.window;
    const RECT& C = plain.setup.client;
    // Frame width plus one, the one being part of the formula: a window 406 wide with a client
    // area of 400 gives dx = 7.
    int dx = (W.right - W.left + 1) - C.right;
    int dy = (W.bottom - W.top + 1) - C.bottom;
    const RECT& now = rescaled.setup.window;
    EXPECT_EQ(W.left, now.left);
    EXPECT_EQ(W.top, now.top);
    // Only the client part is scaled and the frame is added unscaled: 400 at 150 percent is 600,
    // plus 7 makes 607.
    EXPECT_EQ(Pct(C.right, h) + dx, now.right - now.left);
    EXPECT_EQ(Pct(C.bottom, v) + dy, now.bottom - now.top);
    // Must follow the height check above, which needs the full dy. The control positions below
    // need it without one dialog frame.
    dy -= GetSystemMetrics(SM_CYDLGFRAME);
    // Client origin of the rescaled dialog, in screen coordinates.
    POINT origin = {rescaled.setup.window.left + (rescaled.setup.window.right - rescaled.setup.window.left - rescaled.setup.client.right) / 2, 0};
    ASSERT_EQ(plain.setup.controls.size(), rescaled.setup.controls.size());
    int frame = (now.right - now.left) - rescaled.setup.client.right;
    int captionAndFrames = (now.bottom - now.top) - rescaled.setup.client.bottom;
    origin.x = now.left + frame / 2;
    // Takes the bottom border as thick as a side border. With frame 6 and captionAndFrames 28, the
    // client area starts 3 right of and 25 below the window's corner.
    origin.y = now.top + captionAndFrames - frame / 2;
    for (size_t i = 0; i < plain.setup.controls.size(); ++i) {
        const RECT& R = plain.setup.controls[i].rect;
        const RECT& r = rescaled.setup.controls[i].rect;
        int id = plain.setup.controls[i].id;
        // With dx = 7, half is 3: a control 43 pixels from the window's left edge counts as 40 and
        // lands at 60 in the rescaled client area.
        EXPECT_EQ(Pct(R.left - W.left - dx / 2, h), r.left - origin.x) << id;
        EXPECT_EQ(Pct(R.top - W.top - dy, v), r.top - origin.y) << id;
        // The extra pixel is scaled too, so a control 100 wide becomes 151. At 100 percent, a
        // height of 20 still becomes 21.
        EXPECT_EQ(Pct(R.right - R.left + 1, h), r.right - r.left) << id;
        EXPECT_EQ(Pct(R.bottom - R.top + 1, v), r.bottom - r.top) << id;
    }

    // Right to left, by the direction entry.
    EXPECT_EQ(0, plain.setup.exStyle & WS_EX_LAYOUTRTL);
    // The entry names no single dialog, so the checks below expect the flag on all three. The
    // scale entry is left out, and geometry is not compared for this run.
    WriteTranslation(entries + Entry(TranslationKind::Dialog, "LTR", "LTR", "RTL"));
    SetupRun mirrored = Run("setup_rtl");
    ExpectTranslated(plain.setup, mirrored.setup);
    EXPECT_NE(0, mirrored.setup.exStyle & WS_EX_LAYOUTRTL);
    EXPECT_NE(0, mirrored.items.exStyle & WS_EX_LAYOUTRTL);
    EXPECT_NE(0, mirrored.done.exStyle & WS_EX_LAYOUTRTL);
}

TEST_F(DialogTranslation, F1AndTheHelpButtonOpenEachDialogsTopic)
{
    // Requests go to a stand-in viewer: a real one that cannot find the help
    // file would hold its question box open while the next request waits on it.
    wt::WinHelpStandIn viewer;
    wt::Child child;
    ASSERT_TRUE(wt::Start(child, "\"" + wt::Join(folder, "Uninstall.exe") + "\" /setup", folder));
    DWORD pid = child.pi.dwProcessId;
    HWND setup = wt::WaitForDialogWith(pid, IDC_SELECT_ALL);
    ASSERT_TRUE(setup != NULL);
    wt::TypeKey(setup, VK_F1);
    // The second argument is the running total of requests. Waiting for each one before making the
    // next keeps the log in a known order.
    viewer.Wait(10000, 1);
    wt::PressLater(setup, IDC_HELP_BUTTON);
    viewer.Wait(10000, 2);
    // F1 and the help button of the setup dialog lead to the same topic. The log is never cleared
    // in this test, so each later check repeats the earlier topics.
    EXPECT_EQ((std::vector<std::string>{"268", "268"}), wt::LogDetails(log, "WinHelp"));

    wt::PressLater(setup, IDC_CONTEXT_ITEMS);
    HWND items = wt::WaitForDialogWith(pid, IDC_MENU_ITEM_FIRST);
    ASSERT_TRUE(items != NULL);
    wt::TypeKey(items, VK_F1);
    viewer.Wait(10000, 3);
    EXPECT_EQ((std::vector<std::string>{"268", "268", "310"}), wt::LogDetails(log, "WinHelp"));
    PostMessageA(items, WM_COMMAND, IDCANCEL, 0);
    wt::WaitGone(items);

    wt::PressLater(setup, IDOK);
    HWND done = wt::WaitForDialogWith(pid, IDC_HOMEPAGE, 30000, IDC_SELECT_ALL);
    ASSERT_TRUE(done != NULL);
    wt::TypeKey(done, VK_F1);
    // No fourth request is expected, hence the short wait: the unchanged log then shows that F1 in
    // the completion dialog opens no topic.
    viewer.Wait(1000, 4);
    EXPECT_EQ((std::vector<std::string>{"268", "268", "310"}), wt::LogDetails(log, "WinHelp"));
    PostMessageA(done, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(0u, child.Wait(20000));
}

// The uninstaller's messages with a translation file and a language module.
class TranslatedMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = "C:\\Molvane messages";
        wt::RemoveTree(folder);
        wt::MakeInstallFolder(folder, wt::Build::Release);
        // This module supplies a second possible source of texts, so the tests can tell which
        // source each message came from.
        std::string module = wt::Join(wt::FromUnix(wt::Env("MOLVANE_FIXTURE_DIR")), "lack5108\\xqvlng.dll");
        ASSERT_TRUE(wt::CopyOne(module, wt::Join(folder, "xqvlng.dll")));
        // Entries are matched by the program's own text, so the UTF-8 literals are converted to
        // GBK; the translations are plain ASCII.
        auto message = [](const char* own, const char* translation) {
            return Entry(TranslationKind::Message, nullptr, wt::Gbk(own), translation);
        };
        // Three messages are translated; the one saying the removal is complete has no entry,
        // which the warning test relies on. The translation keeps %s, where the program inserts
        // the path.
        ASSERT_TRUE(wt::WriteWholeFile(wt::Join(folder, "uninstall.lng"),
                                  TranslationFile(message(u8"卸载 Molvane", "Remove Molvane") +
                                               message(u8"继续卸载 Molvane 吗？", "Really remove Molvane?") +
                                               message(u8"你应该手动删除 %s", "Please delete %s yourself"))));
        exe = wt::Join(folder, "Uninstall.exe");
    }
    void TearDown() override { wt::RemoveTree(folder); }
    std::string folder, exe;
};

TEST_F(TranslatedMessages, ConfirmationShowsTheTranslatedTexts)
{
    wt::Child child;
    ASSERT_TRUE(wt::Start(child, "\"" + exe + "\"", folder));
    // Answering No must end the program with exit code 0 and leave the executable in place.
    wt::AnswerConfirmation(child, IDNO, "Really remove Molvane?", "Remove Molvane");
    EXPECT_EQ(0u, child.Wait(10000));
    EXPECT_TRUE(wt::FileExists(exe));
}

TEST_F(TranslatedMessages, WarningShowsTheTranslatedTextsAndOwnOnesOtherwise)
{
    wt::Child child;
    ASSERT_TRUE(wt::Start(child, "\"" + exe + "\" /warning", folder));
    // "#32770" is the window class of Windows dialogs, message boxes included, so the box is found
    // without relying on its caption, which is checked next.
    HWND box = wt::WaitForWindow(child.pi.dwProcessId, "#32770");
    ASSERT_TRUE(box != NULL);
    EXPECT_EQ("Remove Molvane", wt::Text(box));
    // 5105 has no entry: the program's own text, not the module's.
    EXPECT_EQ(wt::Gbk(u8"卸载已经完成") + "\nPlease delete " + exe + " yourself", wt::MessageBoxText(box));
    wt::Screenshot(box, "warning_translated");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(0u, child.Wait(10000));
}

}  // namespace
