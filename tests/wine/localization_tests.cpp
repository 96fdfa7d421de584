// The translation table of the process, the direction decision, and
// LocalizeDialog / ApplyRtlStyle on real dialogs made in this process.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lang/dialog_hook.h"
#include "lang/dialog_localization.h"
#include "lang/ext_resource.h"
#include "lang/language_resources.h"
#include "lang/messages.h"
#include "wine/wt/translation_file.h"
#include "wine/wt/wine_test.h"

namespace {

// The key depends on the dialog's name as well as on the text, so one text can be translated in
// one dialog and not in another. An empty text makes the dialog's scale entry.
std::string DialogEntry(const char* dialog, const std::string& text, const std::string& translation)
{
    return wt::TranslationEntry(TranslationKind::Dialog, dialog, text, translation);
}

// Messages belong to no dialog, hence the null name.
std::string MessageEntry(const std::string& text, const std::string& translation)
{
    return wt::TranslationEntry(TranslationKind::Message, nullptr, text, translation);
}

const std::string Folder = "C:\\localization";

// "表" in code page 936.
const char Biao[] = "\xB1\xED";

std::string Repeat(const std::string& piece, int times)
{
    std::string s;
    while (times-- > 0)
        s += piece;
    return s;
}

// An existing file of the same name is replaced. A failed write is reported with EXPECT, since
// gtest's ASSERT macros cannot be used in a function that returns a value.
std::string WriteLanguageFile(const std::string& name, const std::string& entries)
{
    wt::MakeDirs(Folder);
    std::string path = wt::Join(Folder, name);
    EXPECT_TRUE(wt::WriteWholeFile(path, wt::TranslationFile(entries)));
    return path;
}

// The process-wide table, loaded once as the entry point loads it.
class ProcessTable : public ::testing::Environment {
public:
    // This runs once before the first test, and the later tests share the table. Each dialog name
    // stands for one case: TESTDLG is translated and scaled, NOSTAR is translated but has a scale
    // without a star, and the names from ZERO to MINOVERFLOW try the limits of the scale. The two
    // long translations take 1200 and 300 bytes, more than the buffers they end up in.
    void SetUp() override
    {
        std::string entries = DialogEntry("TESTDLG", "", "150*120") + DialogEntry("TESTDLG", "Caption", "Translated caption") +
                              DialogEntry("TESTDLG", "First", "Erste") + DialogEntry("TESTDLG", "Same", "Same") +
                              DialogEntry("UNSCALED", "", "100*100") + DialogEntry("NOSTAR", "", "150") +
                              DialogEntry("NOSTAR", "First", "Erste") + DialogEntry("ZERO", "", "0*0") +
                              DialogEntry("NEGATIVE", "", "-50*100") + DialogEntry("TINY", "", "9*100") +
                              DialogEntry("TENTH", "", "10*10") + DialogEntry("TENFOLD", "", "1000*1000") +
                              DialogEntry("HUGE", "", "1001*100") +
                              DialogEntry("OVERFLOW", "", "2147483647*2147483647") +
                              DialogEntry("MINOVERFLOW", "", "-2147483648*0") +
                              DialogEntry("LONGDLG", "Long", Repeat(Biao, 600)) +
                              MessageEntry(wt::Gbk(u8"XQV 恢复卷"), Repeat(Biao, 150)) +
                              MessageEntry(wt::Gbk(u8"卸载 Molvane"), "Uninstall Molvane (translated)") +
                              MessageEntry(wt::Gbk(u8"继续卸载 Molvane 吗？"), "Continue? (translated)");
        TheLanguageResources().Load(WriteLanguageFile("process.lng", entries).c_str());
    }
};
::testing::Environment* const g_table = ::testing::AddGlobalTestEnvironment(new ProcessTable);

// Either source can make the program right to left: an entry that reads exactly "RTL", or the
// language module. An entry "LTR" does not undo the module, as the last row shows.
TEST(LanguageResources, DirectionFromTheEntryOrTheModule)
{
    HMODULE own = GetModuleHandleA(NULL);
    std::string rtlModule = wt::Join(wt::FromUnix(wt::Env("MOLVANE_FIXTURE_DIR")), "rtl") + "\\";
    const struct {
        const char* name;
        const char* direction;  // translation of the direction entry; null: none
        bool withModule;
        bool rightToLeft;
    } table[] = {
        {"rtl.lng", "RTL", false, true},       {"lower.lng", "rtl", false, false},
        {"space.lng", "RTL ", false, false},   {"ltr.lng", "LTR", false, false},
        {"missing.lng", nullptr, false, false}, {"missing.lng", nullptr, true, true},
        {"ltr_module.lng", "LTR", true, true},
    };
    for (auto& row : table) {
        // For the rows without a direction no file is written, so Load meets a name that does not
        // exist and the module alone decides.
        if (row.direction)
            WriteLanguageFile(row.name, DialogEntry("LTR", "LTR", row.direction));
        // The module is loaded or found missing before the language file, because the direction is
        // settled by the time the file's Load returns.
        TheExtResource().Load(own, row.withModule ? rtlModule.c_str() : "C:\\no such folder\\");
        ASSERT_EQ(row.withModule, TheExtResource().IsLoaded());
        // An object of its own keeps the process-wide table out of this; the check after the loop
        // confirms that it stayed left to right.
        LanguageResources language;
        language.Load(wt::Join(Folder, row.name).c_str());
        EXPECT_EQ(row.direction != nullptr, language.IsLoaded()) << row.name;
        EXPECT_EQ(row.rightToLeft, language.RightToLeft) << row.name << " module " << row.withModule;
        TheExtResource().Release();
    }
    EXPECT_FALSE(TheLanguageResources().RightToLeft);
}

TEST(LanguageResources, MessagesStartFromTheOwnTableWhileAFileIsLoaded)
{
    // Opened as a data file, the program serves its string resources without any of its code being
    // run.
    HMODULE own = LoadLibraryExA(wt::Join(wt::ReleaseDir(), "Uninstall.exe").c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(own != NULL);
    std::string module = wt::Join(wt::FromUnix(wt::Env("MOLVANE_FIXTURE_DIR")), "lack5108") + "\\";
    TheExtResource().Load(own, module.c_str());
    ASSERT_TRUE(TheExtResource().IsLoaded());
    ASSERT_TRUE(TheLanguageResources().IsLoaded());
    // The lookup goes from the number to the program's own text, and from that text to its
    // translation. Message 5101 has no entry in the file, so its own text comes back unchanged.
    EXPECT_STREQ("Uninstall Molvane (translated)", LoadMessage(5104));
    EXPECT_STREQ("Continue? (translated)", LoadMessage(5107));
    // Not "Module 5101": the module's strings are not used.
    EXPECT_EQ(wt::Gbk(u8"Molvane 压缩专家"), LoadMessage(5101));
    // Released before the library is freed, since the resource object was given that handle.
    TheExtResource().Release();
    FreeLibrary(own);
}

// Both halves must be in range or both are dropped: HUGE has a valid 100 as its vertical part and
// still gives 100 by 100 without rescaling. A valid 100*100 sets no rescale flag either. The two
// overflow rows use the limits of a 32-bit int, where arithmetic done before the range check could
// wrap into it.
TEST(DialogScale, FromTheEntryOfTheDialog)
{
    const struct {
        const char* dialog;
        int h, v;
        bool rescale;
    } table[] = {
        {"TESTDLG", 150, 120, true}, {"UNSCALED", 100, 100, false}, {"NOSTAR", 100, 100, false}, {"OTHER", 100, 100, false},
        // Beyond a tenth to ten times the size an entry counts as absent.
        {"ZERO", 100, 100, false},   {"NEGATIVE", 100, 100, false}, {"TINY", 100, 100, false},
        {"TENTH", 10, 10, true},     {"TENFOLD", 1000, 1000, true}, {"HUGE", 100, 100, false},
        {"OVERFLOW", 100, 100, false}, {"MINOVERFLOW", 100, 100, false},
    };
    for (auto& row : table) {
        DialogScaling s = DialogScale(row.dialog);
        EXPECT_EQ(row.h, s.horizontal) << row.dialog;
        EXPECT_EQ(row.v, s.vertical) << row.dialog;
        EXPECT_EQ(row.rescale, s.rescale) << row.dialog;
    }
}

// A dialog template in memory.
class Template {
public:
    // Writes the header of a DLGTEMPLATE word by word: style, extended style, item count,
    // rectangle, menu, class, caption, then font size and face. The font words are written
    // whatever the style, so a style passed in must include DS_SETFONT; without it the system
    // would read them as the first item.
    Template(const wchar_t* caption, DWORD style = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)
    {
        Add32(style);
        Add32(0);
        // The place of the item count is kept as an index, because a pointer into the vector would
        // go stale as it grows.
        countAt = words.size();
        words.push_back(0);
        for (short s : {(short)10, (short)10, (short)200, (short)120})
            words.push_back((WORD)s);
        words.push_back(0);  // menu
        words.push_back(0);  // class
        AddText(caption);
        words.push_back(8);
        AddText(L"MS Shell Dlg");
    }
    // Adds one control and counts it in the header. Controls are created in the order of these
    // calls, and the tests pair them by that order.
    void Item(WORD atom, const wchar_t* text, DWORD style, short x, short y, short cx, short cy, WORD id = 0xFFFF)
    {
        // Each item must start on a 32-bit boundary; after an odd number of words one zero word is
        // put in, or the system would read the item shifted.
        if (words.size() % 2)
            words.push_back(0);
        Add32(style | WS_CHILD | WS_VISIBLE);
        Add32(0);
        for (short s : {x, y, cx, cy})
            words.push_back((WORD)s);
        words.push_back(id);
        // This word announces a predefined class atom in place of a class name spelled out.
        words.push_back(0xFFFF);
        words.push_back(atom);
        AddText(text);
        // The zero says that no creation data follows.
        words.push_back(0);
        ++words[countAt];
    }
    // The pointer leads into the vector, so it must be fetched after the last Item, and the
    // template must outlive its use.
    const DLGTEMPLATE* Get() const { return (const DLGTEMPLATE*)words.data(); }

private:
    // Low word first, as a 32-bit value lies in memory on Windows.
    void Add32(DWORD v)
    {
        words.push_back(LOWORD(v));
        words.push_back(HIWORD(v));
    }
    void AddText(const wchar_t* t)
    {
        for (; *t; ++t)
            words.push_back(*t);
        words.push_back(0);
    }
    std::vector<WORD> words;
    size_t countAt;
};

enum : WORD { ButtonAtom = 0x80, EditAtom = 0x81, StaticAtom = 0x82, ComboAtom = 0x85 };
// The dialog procedure already runs inside the creating call, so the name and flags reach it
// through these globals. The pointer is stored without a copy, so the name must live as long as
// the dialog.
const char* g_dialogName;
unsigned g_flags;

// A combo box reports its own height, whatever height it was given; the
// height asked for is seen on its way in.
std::map<HWND, int> g_askedHeight;
// One saved procedure serves all the combo boxes, as they share a window class and so the same
// original procedure.
WNDPROC g_comboProc;

// The message arrives before the new size takes effect, so its height is still the one asked for.
// Pure moves carry SWP_NOSIZE and are passed over, since their height means nothing.
LRESULT CALLBACK ComboSpy(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    // The first size asked for; the box then corrects its own height.
    if (m == WM_WINDOWPOSCHANGING && !(((WINDOWPOS*)lp)->flags & SWP_NOSIZE) && !g_askedHeight.count(w))
        g_askedHeight[w] = ((WINDOWPOS*)lp)->cy;
    return CallWindowProcW(g_comboProc, w, m, wp, lp);
}

// Stands in for a program's dialog procedure: it hands every message to CommonDialogHook, because
// mirroring happens before WM_INITDIALOG and translation and scaling at it.
INT_PTR CALLBACK HookedProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    // The spies must be in place before the hook below rescales the controls, or the first height
    // asked for would be missed.
    if (m == WM_INITDIALOG) {
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            char cls[32];
            GetClassNameA(c, cls, sizeof cls);
            if (lstrcmpiA(cls, "ComboBox") == 0)
                g_comboProc = (WNDPROC)SetWindowLongPtrW(c, GWLP_WNDPROC, (LONG_PTR)ComboSpy);
        }
    }
    CommonDialogHook(w, m, wp, lp, g_dialogName, 0, g_flags);
    // TRUE at WM_INITDIALOG lets the system set the focus; FALSE for other messages leaves them to
    // its default handling.
    return m == WM_INITDIALOG;
}

// When this returns, the dialog has been through the hook and is translated, scaled and, if asked
// for, mirrored. It is modeless and the caller destroys it.
HWND Create(const Template& t, const char* name)
{
    g_dialogName = name;
    g_flags = 0;
    return CreateDialogIndirectParamW(GetModuleHandleW(NULL), t.Get(), NULL, HookedProc, 0);
}

// Direct children in window order, which for a fresh dialog is the order of its template; Measure
// and the scaling test match controls by index on that account.
std::vector<HWND> Children(HWND dialog)
{
    std::vector<HWND> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

// Returns the text in the ANSI code page, at most 1023 bytes; characters outside that page are
// lost, which is why some checks read TextW.
std::string TextA(HWND w)
{
    char t[1024];
    GetWindowTextA(w, t, sizeof t);
    return t;
}

std::wstring TextW(HWND w)
{
    wchar_t t[1024];
    GetWindowTextW(w, t, 1024);
    return t;
}

// One control for each case: a translated text, an empty one, one translated to itself, one the
// code page cannot hold, an edit field, and three kinds of combo box. The combo boxes have the ids
// from 105 up, and the scaling test relies on that.
Template MixedTemplate(const wchar_t* caption)
{
    Template t(caption);
    t.Item(StaticAtom, L"First", SS_LEFT, 7, 7, 60, 10, 100);
    t.Item(ButtonAtom, L"", BS_PUSHBUTTON, 7, 20, 50, 14, 101);
    t.Item(ButtonAtom, L"Same", BS_PUSHBUTTON, 60, 20, 50, 14, 102);
    // Not representable in code page 936: an unchanged text must keep it.
    t.Item(StaticAtom, L"Thai \x0E01\x0E02", SS_LEFT, 7, 40, 80, 10, 103);
    t.Item(EditAtom, L"First", ES_AUTOHSCROLL | WS_BORDER, 7, 52, 80, 12, 104);
    t.Item(ComboAtom, L"", CBS_DROPDOWN | CBS_NOINTEGRALHEIGHT, 100, 52, 80, 60, 105);
    t.Item(ComboAtom, L"", CBS_SIMPLE | CBS_NOINTEGRALHEIGHT, 100, 70, 80, 40, 106);
    t.Item(ComboAtom, L"", CBS_DROPDOWNLIST | CBS_NOINTEGRALHEIGHT, 7, 70, 80, 50, 107);
    return t;
}

TEST(LocalizeDialog, TranslatesTextsButLeavesEmptyAndUnchangedOnes)
{
    // TESTDLG goes through translation and scaling together, NOSTAR through translation alone, so
    // a text lost by the rescaling would show as a difference between the two. NOSTAR has no entry
    // for the caption, which therefore stays.
    for (const char* name : {"TESTDLG", "NOSTAR"}) {
        Template t = MixedTemplate(L"Caption");
        HWND d = Create(t, name);
        ASSERT_TRUE(d != NULL);
        bool scaled = std::string(name) == "TESTDLG";
        EXPECT_EQ(scaled ? "Translated caption" : "Caption", TextA(d)) << name;
        EXPECT_EQ("Erste", TextA(GetDlgItem(d, 100))) << name;
        EXPECT_EQ("", TextA(GetDlgItem(d, 101))) << name;
        EXPECT_EQ(L"Same", TextW(GetDlgItem(d, 102)));
        EXPECT_EQ(L"Thai \x0E01\x0E02", TextW(GetDlgItem(d, 103))) << name;
        EXPECT_EQ("Erste", TextA(GetDlgItem(d, 104))) << name;
        DestroyWindow(d);
    }
    // The caption is translated whatever its text: the empty one takes the scale entry.
    Template empty(L"");
    HWND d = Create(empty, "TESTDLG");
    EXPECT_EQ("150*120", TextA(d));
    DestroyWindow(d);
}

// Translations longer than their buffers are cut between characters: 255
// bytes of a message, 1023 of a control text, each an odd count here.
TEST(LongTranslations, AreCutBetweenDoubleByteCharacters)
{
    HMODULE own = LoadLibraryExA(wt::Join(wt::ReleaseDir(), "Uninstall.exe").c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(own != NULL);
    // No module is found there, but the call still hands over the program from which the message
    // texts are read.
    TheExtResource().Load(own, "C:\\no such folder\\");
    // 255 bytes hold 127 characters of two bytes, 254 in all; the odd byte left must not be filled
    // with half a character.
    EXPECT_EQ(Repeat(Biao, 127), LoadMessage(5111));
    TheExtResource().Release();
    FreeLibrary(own);
    Template t(L"Caption");
    t.Item(StaticAtom, L"Long", SS_LEFT, 7, 7, 60, 10, 100);
    HWND d = Create(t, "LONGDLG");
    ASSERT_TRUE(d != NULL);
    // In the same way 1023 bytes hold 511 characters. The wide text is compared, so a stray lead
    // byte at the end would be noticed.
    EXPECT_EQ(std::wstring(511, L'\x8868'), TextW(GetDlgItem(d, 100)));
    DestroyWindow(d);
}

struct Geometry {
    RECT window, client;
    std::vector<RECT> children;  // screen
    std::vector<RECT> dropped;   // combo boxes' dropped rectangles
};

// Children and dropped get one entry for each child, so an index means the same control in both. A
// control that is no combo box does not answer the message, and its dropped rectangle stays zero.
Geometry Measure(HWND d)
{
    Geometry g;
    GetWindowRect(d, &g.window);
    GetClientRect(d, &g.client);
    for (HWND c : Children(d)) {
        RECT r, dr{};
        GetWindowRect(c, &r);
        SendMessageA(c, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dr);
        g.children.push_back(r);
        g.dropped.push_back(dr);
    }
    return g;
}

// Multiplies before dividing and drops the fraction: 61 at 150 percent is 9150 / 100, that is 91.
int Pct(int value, int percent) { return value * percent / 100; }

// The expected values are worked out from the same template under a name without entries, then
// compared pixel by pixel with the scaled dialog. The added ones and the order of the roundings
// belong to the formulas; changing either shifts results by a pixel.
TEST(LocalizeDialog, RescalesTheWindowAndEveryControlByTheFormulas)
{
    Template t = MixedTemplate(L"Caption");
    HWND plain = Create(t, "OTHER");
    ASSERT_TRUE(plain != NULL);
    Geometry before = Measure(plain);
    DestroyWindow(plain);

    // The spy keeps the first height for each window handle, and a handle may be reused, so
    // heights of earlier dialogs must go first.
    g_askedHeight.clear();
    HWND d = Create(t, "TESTDLG");
    ASSERT_TRUE(d != NULL);
    const int h = 150, v = 120;
    const RECT& W = before.window;
    const RECT& C = before.client;
    // The borders are not scaled: a window 310 wide with a client area of 300 gives dx = 11, and
    // its new width is 450 + 11 = 461.
    int dx = (W.right - W.left + 1) - C.right;
    int dy = (W.bottom - W.top + 1) - C.bottom;
    RECT now;
    GetWindowRect(d, &now);
    EXPECT_EQ(W.left, now.left);
    EXPECT_EQ(W.top, now.top);
    EXPECT_EQ(Pct(C.right, h) + dx, now.right - now.left);
    EXPECT_EQ(Pct(C.bottom, v) + dy, now.bottom - now.top);
    // The window's height uses the full difference, the controls' positions one reduced by the
    // dialog frame, so this must follow the size checks.
    dy -= GetSystemMetrics(SM_CYDLGFRAME);

    std::vector<HWND> children = Children(d);
    ASSERT_EQ(before.children.size(), children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        const RECT& R = before.children[i];
        // For a control 15 pixels from the window's left edge and dx = 11, half of dx is 5, and
        // the remaining 10 become 15.
        int x = Pct(R.left - W.left - dx / 2, h);
        int y = Pct(R.top - W.top - dy, v);
        int width = Pct(R.right - R.left + 1, h);
        int height = Pct(R.bottom - R.top + 1, v);
        int id = GetDlgCtrlID(children[i]);
        // The window of a closed drop-down box leaves out its list, so the height given to it is
        // the sum of both parts, each scaled and rounded alone: 21 and 100 pixels give 26 + 121 =
        // 147. The simple box, 106, shows its list within its own window and needs no addition.
        bool dropDown = id == 105 || id == 107;
        if (dropDown)
            height += Pct(before.dropped[i].bottom - before.dropped[i].top + 1, v);
        RECT r;
        GetWindowRect(children[i], &r);
        // Screen coordinates become client coordinates of the new dialog, in which the expected
        // positions are given.
        MapWindowPoints(NULL, d, (POINT*)&r, 2);
        EXPECT_EQ(x, r.left) << id;
        EXPECT_EQ(y, r.top) << id;
        EXPECT_EQ(width, r.right - r.left) << id;
        if (GetDlgCtrlID(children[i]) >= 105) {
            // Combo boxes keep their own height; the height they were given counts.
            EXPECT_EQ(height, g_askedHeight[children[i]]) << id;
        } else {
            EXPECT_EQ(height, r.bottom - r.top) << id;
        }
    }
    DestroyWindow(d);
}

TEST(LocalizeDialog, NoScaleEntryMovesNothing)
{
    // Some of these names have translations, a malformed scale or one out of range; whatever
    // happens to the texts, the window and the controls must keep their rectangles.
    for (const char* name : {"UNSCALED", "NOSTAR", "OTHER", "ZERO", "NEGATIVE", "TINY", "HUGE", "OVERFLOW", "MINOVERFLOW"}) {
        Template t = MixedTemplate(L"Caption");
        HWND a = Create(t, "NO ENTRIES AT ALL");
        Geometry before = Measure(a);
        DestroyWindow(a);
        HWND d = Create(t, name);
        Geometry after = Measure(d);
        EXPECT_TRUE(EqualRect(&before.window, &after.window)) << name;
        for (size_t i = 0; i < before.children.size(); ++i)
            EXPECT_TRUE(EqualRect(&before.children[i], &after.children[i])) << name << " " << i;
        DestroyWindow(d);
    }
}

// The control at index 511 is the last one translated and the one at 512 the first left alone.
// NOSTAR translates "First" without scaling, so the texts are all that changes.
TEST(LocalizeDialog, TreatsTheFirst512Children)
{
    Template t(L"Caption");
    for (int i = 0; i < 520; ++i)
        t.Item(StaticAtom, L"First", SS_LEFT, 1, 1, 10, 8, (WORD)(1000 + i));
    HWND d = Create(t, "NOSTAR");
    ASSERT_TRUE(d != NULL);
    for (int i = 0; i < 520; ++i)
        ASSERT_EQ(i < 512 ? "Erste" : "First", TextA(GetDlgItem(d, 1000 + i))) << i;
    DestroyWindow(d);
}

bool Mirrored(HWND w) { return (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0; }

class RightToLeft : public ::testing::Test {
protected:
    // The flag is process-wide, and the tests that measure dialogs expect it off. TearDown also
    // runs after a failed ASSERT.
    void TearDown() override { TheLanguageResources().RightToLeft = false; }
};

// The dialog is mirrored when its font is set, before its controls exist:
// the controls are then created into a mirrored dialog and take its layout.
TEST_F(RightToLeft, DialogsAreMirroredWhileTheyAreCreated)
{
    // The run with the flag off comes first and shows that the mirrored style is due to the flag
    // and not to the template.
    for (bool rtl : {false, true}) {
        TheLanguageResources().RightToLeft = rtl;
        Template t = MixedTemplate(L"Caption");
        HWND d = Create(t, "OTHER");
        ASSERT_TRUE(d != NULL);
        EXPECT_EQ(rtl, Mirrored(d));
        std::vector<HWND> children = Children(d);
        ASSERT_FALSE(children.empty());
        for (HWND c : children)
            EXPECT_EQ(rtl, Mirrored(c)) << "control " << GetDlgCtrlID(c) << (rtl ? ", right to left" : "");
        DestroyWindow(d);
    }
}

// A page has its own name and flag fixed here, independent of the globals that Create sets; the
// flag tells the hook that the sheet around the page is concerned too.
INT_PTR CALLBACK PageProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    CommonDialogHook(w, m, wp, lp, "TESTDLG", 0, DialogIsPropertyPage);
    return m == WM_INITDIALOG;
}

TEST_F(RightToLeft, APropertyPageMirrorsItsSheetAndTabs)
{
    // The tests are not linked with comctl32; the sheet comes from it at run time.
    HMODULE comctl = LoadLibraryA("comctl32.dll");
    ASSERT_TRUE(comctl != NULL);
    auto propertySheet = (INT_PTR(WINAPI*)(LPCPROPSHEETHEADERW))GetProcAddress(comctl, "PropertySheetW");
    ASSERT_TRUE(propertySheet != NULL);
    TheLanguageResources().RightToLeft = true;
    Template t(L"Caption", DS_SETFONT | WS_CHILD | WS_CAPTION);
    t.Item(StaticAtom, L"First", SS_LEFT, 7, 7, 60, 10, 100);
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    // The page is built from the template in memory, so t has to stay alive while the sheet can
    // still create it.
    page.dwFlags = PSP_DLGINDIRECT;
    page.hInstance = GetModuleHandleW(NULL);
    page.pResource = t.Get();
    page.pfnDlgProc = PageProc;
    PROPSHEETHEADERW sheet{};
    sheet.dwSize = sizeof sheet;
    // Modeless makes the call return the sheet's window at once; the other flag says that ppsp
    // points to page structures, not to page handles.
    sheet.dwFlags = PSH_MODELESS | PSH_PROPSHEETPAGE;
    sheet.hInstance = GetModuleHandleW(NULL);
    sheet.pszCaption = L"Sheet";
    sheet.nPages = 1;
    sheet.ppsp = &page;
    HWND s = (HWND)propertySheet(&sheet);
    ASSERT_TRUE(s != NULL);
    HWND p = PropSheet_GetCurrentPageHwnd(s);
    HWND tabs = PropSheet_GetTabControl(s);
    ASSERT_TRUE(p != NULL);
    // Only the page has a procedure that calls the hook, so the style on the sheet and on its tabs
    // must have been set from the page.
    EXPECT_TRUE(Mirrored(s));
    EXPECT_TRUE(Mirrored(tabs));
    EXPECT_TRUE(Mirrored(p));
    // A page keeps its caption (the tab's) but its controls are translated.
    EXPECT_EQ("Erste", TextA(GetDlgItem(p, 100)));
    EXPECT_EQ("Sheet", TextA(s).substr(0, 5));
    // Destroying the sheet takes its page along, while the template and the page procedure still
    // exist.
    DestroyWindow(s);
}

}  // namespace
