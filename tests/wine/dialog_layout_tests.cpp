// wine-versions: win10 win98
// The three dialogs as the running program lays them out, read in its own
// process, against their tables written out here by hand: each control's
// id, class, the style bits that decide how it behaves, its place and size
// in dialog units, the tab order, and each dialog's size, frame and place.
// (The translation kit's table is generated from the layouts themselves, so
// only a table of its own can show them drifting.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/resource_ids.h"
#include "wine/wt/dialog_driver.h"
#include "wine/wt/inside_view.h"
#include "wine/wt/translation_file.h"
#include "wine/wt/wine_test.h"

namespace {

enum Kind { PushButton, DefaultPushButton, AutoCheckBox, GroupBox, StaticText, CentredText, EtchedLine, RichEdit };
const char* KindName(Kind k)
{
    static const char* const names[] = {"push button", "default push button", "auto check box", "group box",
                                        "static text", "centred static text", "etched line", "rich edit"};
    return names[k];
}

enum { NoId = -1 };

struct Row {
    int id;
    Kind kind;
    int x, y, w, h;  // dialog units
};

struct DialogTable {
    const char* name;
    int width, height;  // dialog units
    std::vector<Row> rows;
};

// The archive types in two columns, then the shortcut places and
// the shell options; the explanation at the bottom.
const DialogTable SetupTable = {"SETUPDLG", 331, 228, {
    {IDOK, PushButton, 111, 209, 50, 14},
    {NoId, GroupBox, 7, 5, 127, 132},
    {5101, AutoCheckBox, 16, 21, 37, 12}, {5102, AutoCheckBox, 16, 33, 37, 12},
    {5103, AutoCheckBox, 16, 45, 37, 12}, {5104, AutoCheckBox, 16, 57, 37, 12},
    {5105, AutoCheckBox, 16, 69, 37, 12}, {5106, AutoCheckBox, 16, 81, 37, 12},
    {5107, AutoCheckBox, 80, 21, 37, 12}, {5108, AutoCheckBox, 80, 33, 37, 12},
    {5109, AutoCheckBox, 80, 45, 37, 12}, {5110, AutoCheckBox, 80, 57, 37, 12},
    {5111, AutoCheckBox, 80, 69, 37, 12}, {5112, AutoCheckBox, 80, 81, 37, 12},
    {NoId, EtchedLine, 8, 114, 127, 1},
    {5119, PushButton, 16, 119, 50, 14},
    {NoId, GroupBox, 140, 5, 184, 57},
    {5113, AutoCheckBox, 148, 19, 170, 12}, {5114, AutoCheckBox, 148, 31, 170, 12},
    {5115, AutoCheckBox, 148, 43, 170, 12}, {5116, AutoCheckBox, 148, 79, 170, 12},
    {NoId, GroupBox, 140, 66, 184, 71},
    {5117, AutoCheckBox, 148, 91, 170, 12}, {5118, AutoCheckBox, 148, 103, 170, 12},
    {IDC_HELP_BUTTON, PushButton, 169, 209, 50, 14},
    {NoId, GroupBox, 7, 139, 317, 63},
    {5120, RichEdit, 12, 147, 306, 50},
    {5121, PushButton, 148, 119, 100, 14},
}};

const DialogTable ContextItemsTable = {"CONTEXTITEMS", 243, 164, {
    {NoId, GroupBox, 7, 7, 229, 130},
    {101, AutoCheckBox, 16, 21, 210, 12}, {102, AutoCheckBox, 16, 33, 210, 12},
    {103, AutoCheckBox, 16, 45, 210, 12}, {104, AutoCheckBox, 16, 57, 210, 12},
    {105, AutoCheckBox, 16, 69, 210, 12}, {106, AutoCheckBox, 16, 81, 210, 12},
    {107, AutoCheckBox, 16, 93, 210, 12}, {108, AutoCheckBox, 16, 105, 210, 12},
    {109, AutoCheckBox, 16, 117, 210, 12},
    {IDOK, DefaultPushButton, 35, 144, 50, 14},
    {IDCANCEL, PushButton, 97, 144, 50, 14},
    {IDC_HELP_BUTTON, PushButton, 158, 144, 50, 14},
}};

const DialogTable CompletionTable = {"DONEDLG", 331, 228, {
    {IDOK, PushButton, 140, 209, 50, 14},
    {NoId, StaticText, 17, 14, 146, 8},
    {5101, StaticText, 164, 14, 150, 8},
    {NoId, StaticText, 17, 33, 297, 16},
    {NoId, StaticText, 17, 53, 297, 16},
    {5108, StaticText, 17, 74, 297, 22},
    {5109, StaticText, 17, 101, 297, 16},
    {NoId, GroupBox, 8, 2, 314, 125},
    {5102, PushButton, 11, 134, 60, 14}, {5103, PushButton, 74, 134, 60, 14},
    {5104, PushButton, 136, 134, 60, 14}, {5105, PushButton, 198, 134, 60, 14},
    {5106, PushButton, 259, 134, 60, 14},
    {NoId, GroupBox, 8, 152, 314, 50},
    {5107, CentredText, 17, 173, 297, 8},
}};

bool TabStop(Kind k) { return k == PushButton || k == DefaultPushButton || k == AutoCheckBox; }

// The class and the style bits of the kind; mask says which bits count.
struct KindStyle {
    const char* cls;
    DWORD mask, bits;
};
KindStyle StyleOf(Kind k)
{
    const DWORD stop = WS_TABSTOP | WS_GROUP;
    switch (k) {
    case PushButton: return {"Button", stop | BS_TYPEMASK, WS_TABSTOP | BS_PUSHBUTTON};
    case DefaultPushButton: return {"Button", stop | BS_TYPEMASK, WS_TABSTOP | BS_DEFPUSHBUTTON};
    case AutoCheckBox: return {"Button", stop | BS_TYPEMASK, WS_TABSTOP | BS_AUTOCHECKBOX};
    case GroupBox: return {"Button", stop | BS_TYPEMASK, BS_GROUPBOX};
    case StaticText: return {"Static", stop | SS_TYPEMASK, WS_GROUP | SS_LEFT};
    case CentredText: return {"Static", stop | SS_TYPEMASK, WS_GROUP | SS_CENTER};
    case EtchedLine: return {"Static", stop | SS_TYPEMASK, SS_ETCHEDHORZ};
    case RichEdit: return {"RICHEDIT", stop | ES_MULTILINE | ES_READONLY, ES_MULTILINE | ES_READONLY};
    }
    return {"", 0, 0};
}

std::string Units(int x, int y, int w, int h)
{
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h);
}

// A rectangle in pixels as dialog units, for the failure messages.
std::string UnitsOf(const wt::LiveWindow& d, const RECT& r)
{
    auto ux = [&](LONG px) { return (int)((px * 4 + d.base.cx / 2) / d.base.cx); };
    auto uy = [&](LONG px) { return (int)((px * 8 + d.base.cy / 2) / d.base.cy); };
    return Units(ux(r.left), uy(r.top), ux(r.right - r.left), uy(r.bottom - r.top)) + " du";
}

// The live dialog against its table: frame, size, controls in window order
// (the template's), and the tab order, which is the template's order of
// the controls that take a tab stop.
void ExpectLayout(const DialogTable& table, const wt::LiveWindow& d, HWND dialog)
{
    SCOPED_TRACE(table.name);
    ASSERT_TRUE(d.read) << "the dialog could not be read in its process";
    ASSERT_TRUE(d.dialog) << "no base units";
    EXPECT_EQ((DWORD)(WS_POPUP | WS_CAPTION | WS_SYSMENU), d.style & (WS_POPUP | WS_CHILD | WS_CAPTION | WS_SYSMENU));
    EXPECT_TRUE(d.exStyle & WS_EX_DLGMODALFRAME) << "not a modal frame";
    EXPECT_NE("", wt::Text(dialog)) << "no caption";
    EXPECT_EQ(d.PixelsX(table.width), d.clientSize.cx) << "width";
    EXPECT_EQ(d.PixelsY(table.height), d.clientSize.cy) << "height";
    // The dialog font: the Song typeface at 9 points.
    EXPECT_EQ("\xCB\xCE\xCC\xE5", d.font.face);
    EXPECT_EQ(-MulDiv(9, 96, 72), d.font.height);

    std::vector<int> tabs;
    ASSERT_EQ(table.rows.size(), d.controls.size());
    for (size_t i = 0; i < table.rows.size(); ++i) {
        const Row& row = table.rows[i];
        const wt::LiveControl& c = d.controls[i];
        SCOPED_TRACE("control " + std::to_string(i) + " (" + KindName(row.kind) + " " + std::to_string(row.id) + ")");
        int id = c.id == 0xFFFF ? NoId : c.id;
        EXPECT_EQ(row.id, id);
        KindStyle style = StyleOf(row.kind);
        EXPECT_STREQ(style.cls, c.cls.c_str());
        EXPECT_EQ(style.bits, c.style & style.mask) << std::hex << "style " << c.style;
        EXPECT_TRUE(c.style & WS_VISIBLE);
        RECT expected = {d.PixelsX(row.x), d.PixelsY(row.y), d.PixelsX(row.x) + d.PixelsX(row.w),
                         d.PixelsY(row.y) + d.PixelsY(row.h)};
        if (row.kind == EtchedLine) {
            // The static control makes an etched line as high as its edge,
            // which lies outside its client area, and keeps its place.
            RECT edge = {0, 0, d.PixelsX(row.w), 0};
            AdjustWindowRectEx(&edge, c.style, FALSE, c.exStyle);
            expected.right = expected.left + (edge.right - edge.left);
            expected.bottom = expected.top + (edge.bottom - edge.top);
        }
        EXPECT_TRUE(EqualRect(&expected, &c.rect))
            << "at " << UnitsOf(d, c.rect) << ", expected " << Units(row.x, row.y, row.w, row.h) << " du";
        if (TabStop(row.kind))
            tabs.push_back(row.id);
    }
    EXPECT_EQ(tabs, d.tabOrder) << "tab order";
}

// Centred in the work area as the dialog manager centres.
void ExpectCentred(const wt::LiveWindow& d)
{
    LONG w = d.window.right - d.window.left, h = d.window.bottom - d.window.top;
    EXPECT_EQ((d.work.left + d.work.right - w) / 2, d.window.left);
    EXPECT_EQ((d.work.top + d.work.bottom - h) / 2, d.window.top);
}

class DialogLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = "C:\\Molvane\\layout";
        wt::MakeInstallFolder(folder, wt::Build::Probe);
        wt::DeleteTree(HKEY_CURRENT_USER, "Software\\Molvane");
    }
    void TearDown() override { wt::CloseOtherWindows(run.Pid()); }
    // Starts setup in the folder; its dialog, or null.
    HWND OpenSetup(wt::SetupRun& setupRun)
    {
        EXPECT_TRUE(setupRun.Start(folder));
        HWND setup = setupRun.SetupDialog();
        EXPECT_TRUE(setup != nullptr);
        return setup;
    }
    // As the dialog's Cancel does (typed keys would go wherever the focus
    // is by then).
    static void Cancel(wt::SetupRun& setupRun, HWND setup)
    {
        PostMessageA(setup, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(0u, setupRun.child.Wait(10000));
    }
    std::string folder;
    wt::SetupRun run;
};

TEST_F(DialogLayout, SetupDialogMatchesItsTable)
{
    HWND setup = OpenSetup(run);
    ASSERT_TRUE(setup);
    wt::LiveWindow d = wt::ReadLiveWindow(run.Pid(), setup);
    ExpectLayout(SetupTable, d, setup);
    ExpectCentred(d);
    EXPECT_EQ(nullptr, d.owner);
    Cancel(run, setup);
}

// Placed at 42, 45 dialog units from its owner's client corner, not centred.
TEST_F(DialogLayout, ContextItemsDialogMatchesItsTableAndSitsBesideItsOwner)
{
    HWND setup = OpenSetup(run);
    ASSERT_TRUE(setup);
    wt::PressLater(setup, IDC_CONTEXT_ITEMS);
    HWND items = run.ContextItemsDialog();
    ASSERT_TRUE(items);
    wt::LiveWindow d = wt::ReadLiveWindow(run.Pid(), items);
    ExpectLayout(ContextItemsTable, d, items);
    EXPECT_EQ(setup, d.owner);
    EXPECT_EQ(d.PixelsX(42), d.client.x - d.ownerClient.x);
    EXPECT_EQ(d.PixelsY(45), d.client.y - d.ownerClient.y);
    wt::PressLater(items, IDCANCEL);
    EXPECT_TRUE(wt::WaitGone(items));
    Cancel(run, setup);
}

TEST_F(DialogLayout, CompletionDialogMatchesItsTable)
{
    HWND setup = OpenSetup(run);
    ASSERT_TRUE(setup);
    wt::PressLater(setup, IDOK);
    HWND done = run.CompletionDialog(30000);
    ASSERT_TRUE(done);
    wt::LiveWindow d = wt::ReadLiveWindow(run.Pid(), done);
    ExpectLayout(CompletionTable, d, done);
    ExpectCentred(d);
    EXPECT_EQ(nullptr, d.owner);
    wt::PressLater(done, IDOK);
    EXPECT_EQ(0u, run.child.Wait(15000));
}

// The explanation is a read-only text with a vertical scroll bar: one that
// is longer than its box (as a translation may make it) can be scrolled.
TEST_F(DialogLayout, ExplanationScrollsWhenItsTextIsLongerThanItsBox)
{
    HWND plain = OpenSetup(run);
    ASSERT_TRUE(plain);
    std::string shipped = wt::ItemText(plain, IDC_EXPLANATION);
    Cancel(run, plain);
    std::string longer;
    for (int line = 1; line <= 30; ++line)
        longer += "Line " + std::to_string(line) + "\\n";
    wt::WriteWholeFile(wt::Join(folder, "uninstall.lng"),
                       wt::TranslationFile(wt::TranslationEntry(TranslationKind::Dialog, "SETUPDLG", shipped, longer)));
    wt::SetupRun translated;
    HWND setup = OpenSetup(translated);
    ASSERT_TRUE(setup);
    ASSERT_EQ(0u, wt::ItemText(setup, IDC_EXPLANATION).find("Line 1")) << "not translated";
    wt::LiveWindow d = wt::ReadLiveWindow(translated.Pid(), setup);
    const wt::LiveControl* edit = d.Control(IDC_EXPLANATION);
    ASSERT_TRUE(edit != nullptr);
    EXPECT_NE(0u, edit->style & WS_VSCROLL) << "no vertical scroll bar";
    EXPECT_EQ(0u, edit->style & WS_HSCROLL);
    Cancel(translated, setup);
}

}  // namespace
