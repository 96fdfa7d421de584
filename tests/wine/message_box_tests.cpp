// wine-versions: win10 win98
// Every message box the program shows, read from the live box in the
// program's own process: the icon its static icon control holds and the
// buttons it offers. One row a box; a new box is a new row.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/exit_codes.h"
#include "wine/wt/inside_view.h"
#include "wine/wt/uninstall_harness.h"
#include "wine/wt/wine_test.h"

namespace {

// What a row starts to bring its box up, and what it keeps while the box
// is read: the installation folder, the process that shows the box, files
// held open.
struct Scene {
    wt::Sandbox box{"install"};
    wt::Child child;
    std::vector<HANDLE> held;
    Scene()
    {
        box.RecordInterpreter();
        wt::MakeInstallFolder(box.Folder(), wt::Build::Release);
    }
    ~Scene()
    {
        child.Wait(20000);
        for (HANDLE h : held)
            CloseHandle(h);
        if (overrides)
            wt::DeleteTree(HKEY_CURRENT_USER, Overrides);
    }
    static constexpr const char* Overrides = "Software\\Wine\\AppDefaults\\Uninstall.exe\\DllOverrides";
    bool overrides = false;
    bool Start(const std::string& switches)
    {
        std::string line = "\"" + box.Exe() + "\"" + (switches.empty() ? "" : " " + switches);
        return wt::Start(child, line, box.Root());
    }
    HWND NextBox() { return wt::WaitForWindow(child.pi.dwProcessId, "#32770", 20000); }
    // Answers the uninstall confirmation and returns the box that follows it.
    HWND BoxAfterYes()
    {
        HWND question = NextBox();
        if (!question)
            return nullptr;
        PostMessageA(question, WM_COMMAND, IDYES, 0);
        return wt::WaitGone(question) ? NextBox() : nullptr;
    }
};

HWND UninstallConfirmation(Scene& s)
{
    s.box.WriteList("Molvane.exe\r\n");
    return s.Start("") ? s.NextBox() : nullptr;
}

HWND ListCannotBeOpened(Scene& s)
{
    DeleteFileA(s.box.Path("Uninstall.lst").c_str());
    return s.Start("") ? s.BoxAfterYes() : nullptr;
}

HWND ExecutableLeftAfterRemovalScript(Scene& s) { return s.Start("/warning") ? s.NextBox() : nullptr; }

HWND ListedFileLeftOver(Scene& s)
{
    wt::WriteWholeFile(s.box.Path("manual.txt"), "x");
    s.box.WriteList("manual.txt\r\nMolvane.exe\r\n");
    s.held.push_back(CreateFileA(s.box.Path("manual.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (s.held.back() == INVALID_HANDLE_VALUE)
        return nullptr;
    return s.Start("") ? s.BoxAfterYes() : nullptr;
}

// Another run holds the claim without a window of its own to bring forward.
HWND ClaimHeldWithoutWindow(Scene& s)
{
    s.held.push_back(CreateMutexA(nullptr, TRUE, wt::ClaimName().c_str()));
    return s.Start("/setup") ? s.NextBox() : nullptr;
}

// No setup dialog can be made, neither from a language module without one
// nor from the program's own resources once the rich-edit library is gone.
HWND SetupDialogCannotBeMade(Scene& s)
{
    std::string module = wt::Join(wt::FromUnix(wt::Env("MOLVANE_FIXTURE_DIR")), "no_resources\\xqvlng.dll");
    wt::CopyOne(module, s.box.Path("xqvlng.dll"));
    s.overrides = true;
    wt::SetString(HKEY_CURRENT_USER, Scene::Overrides, "riched32", "");
    return s.Start("/setup") ? s.NextBox() : nullptr;
}

const std::string DisplayName = wt::Gbk(u8"Molvane 压缩专家");

struct BoxCase {
    const char* name;
    HWND (*show)(Scene&);
    std::string caption;
    // The icon as the box's own process names it (see wt::LiveWindow).
    const char* icon;
    std::set<int> buttons;
    int answer;
    DWORD exitCode;
};

const BoxCase BoxCases[] = {
    {"UninstallConfirmation", UninstallConfirmation, wt::UninstallCaption(), "question", {IDYES, IDNO}, IDNO, ExitDone},
    {"ListCannotBeOpened", ListCannotBeOpened, wt::UninstallCaption(), "error", {IDOK}, IDOK, ExitNoList},
    {"ExecutableLeftAfterRemovalScript", ExecutableLeftAfterRemovalScript, wt::UninstallCaption(), "information",
     {IDOK}, IDOK, ExitDone},
    {"ListedFileLeftOver", ListedFileLeftOver, wt::UninstallCaption(), "information", {IDOK}, IDOK, ExitDone},
    {"ClaimHeldWithoutWindow", ClaimHeldWithoutWindow, DisplayName, "information", {IDOK}, IDOK, ExitClaimHeld},
    {"SetupDialogCannotBeMade", SetupDialogCannotBeMade, DisplayName, "error", {IDOK}, IDOK, ExitNoDialog},
};

// Failure messages name the row.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

// The icon of the box's one static icon control; "none" without one.
std::string IconOf(const wt::LiveWindow& box)
{
    std::vector<std::string> icons;
    for (const wt::LiveControl& c : box.controls)
        if (lstrcmpiA(c.cls.c_str(), "Static") == 0 && (c.style & SS_TYPEMASK) == SS_ICON && (c.style & WS_VISIBLE))
            icons.push_back(c.icon);
    if (icons.size() > 1)
        return "several icons";
    return icons.empty() ? "none" : icons[0];
}

std::set<int> ButtonsOf(const wt::LiveWindow& box)
{
    std::set<int> ids;
    for (const wt::LiveControl& c : box.controls)
        if (lstrcmpiA(c.cls.c_str(), "Button") == 0 && (c.style & WS_VISIBLE))
            ids.insert(c.id);
    return ids;
}

class MessageBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxes, ShowTheirIconAndButtons)
{
    const BoxCase& c = GetParam();
    Scene scene;
    HWND box = c.show(scene);
    ASSERT_TRUE(box != nullptr) << "no box";
    wt::LiveWindow live = wt::ReadLiveWindow(scene.child.pi.dwProcessId, box);
    ASSERT_TRUE(live.read) << "the box could not be read in its process";
    EXPECT_EQ(c.caption, wt::Text(box));
    EXPECT_EQ(c.icon, IconOf(live));
    EXPECT_EQ(c.buttons, ButtonsOf(live));
    PostMessageA(box, WM_COMMAND, c.answer, 0);
    EXPECT_TRUE(wt::WaitGone(box));
    EXPECT_EQ(c.exitCode, scene.child.Wait(20000));
}

INSTANTIATE_TEST_SUITE_P(EveryBox, MessageBoxes, ::testing::ValuesIn(BoxCases),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace
