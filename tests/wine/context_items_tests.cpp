// wine-versions: win10 win98
// The context-menu items dialog, opened from the setup dialog of the real
// executable: the nine numbers below "Setup\MenuItems" as shown, stored on
// its own OK and left alone by every way of cancelling.
#include <gtest/gtest.h>

#include "res/resource_ids.h"
#include "wine/wt/dialog_driver.h"
#include "wine/wt/same_rows.h"
#include "wine/wt/wine_test.h"

namespace {

const char* const ItemNames[] = {"ExtrTo", "ExtrHere", "Extr", "ExtrSep", "OpenSFX",
                                  "AddTo",  "AddArc",   "EmailArc", "EmailOpt"};
const std::string ItemsKey = "Software\\Molvane\\Setup\\MenuItems";
const int ItemCount = (int)(sizeof ItemNames / sizeof ItemNames[0]);

// The items above against the dialog's check boxes: one each, 101 onward.
::testing::AssertionResult SameItems(HWND items)
{
    std::vector<int> ids;
    for (int i = 0; i < ItemCount; ++i)
        ids.push_back(IDC_MENU_ITEM_FIRST + i);
    return wt::SameRows("context-menu items", ids, wt::CheckBoxIds(items));
}

// name -> stored number, for the values that exist.
std::map<std::string, DWORD> StoredItems()
{
    std::map<std::string, DWORD> out;
    for (const char* name : ItemNames) {
        wt::RegValue v;
        if (wt::ReadValue(HKEY_CURRENT_USER, ItemsKey, name, &v)) {
            DWORD number = 0xDEADBEEF;
            if (v.type == REG_DWORD && v.data.size() == 4)
                memcpy(&number, v.data.data(), 4);
            out[name] = number;
        }
    }
    return out;
}

class ContextItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = "C:\\Molvane";
        wt::MakeInstallFolder(folder, wt::Build::Probe);
        wt::DeleteTree(HKEY_CURRENT_USER, "Software\\Molvane");
        log = wt::FreshTestLog("C:\\probe.log");
    }
    void TearDown() override { wt::CloseOtherWindows(run.Pid()); }
    // Starts setup and opens the items dialog from it.
    HWND Open()
    {
        if (!setup) {
            EXPECT_TRUE(run.Start(folder));
            setup = run.SetupDialog();
            EXPECT_TRUE(setup != nullptr);
        }
        wt::PressLater(setup, IDC_CONTEXT_ITEMS);
        HWND items = run.ContextItemsDialog();
        EXPECT_TRUE(items != nullptr);
        return items;
    }
    void CancelSetup()
    {
        wt::TypeKey(setup, VK_ESCAPE);
        EXPECT_EQ(0u, run.child.Wait(10000));
    }
    std::string folder, log;
    wt::SetupRun run;
    HWND setup = nullptr;
};

TEST_F(ContextItems, FirstRunShowsEveryItemTicked)
{
    HWND items = Open();
    ASSERT_TRUE(items);
    ASSERT_TRUE(SameItems(items));
    EXPECT_EQ(wt::Gbk(u8"关联菜单项目"), wt::Text(items));
    EXPECT_EQ(wt::Gbk(u8"释放到 <文件夹\\>(&E)"), wt::ItemText(items, 103));
    for (int i = 0; i < ItemCount; ++i)
        EXPECT_TRUE(wt::IsChecked(items, IDC_MENU_ITEM_FIRST + i)) << ItemNames[i];
    // Placed relative to its owner, not centred on the screen.
    RECT owner, own;
    GetWindowRect(setup, &owner);
    GetWindowRect(items, &own);
    EXPECT_GT(own.left, owner.left);
    EXPECT_GT(own.top, owner.top);
    wt::Screenshot(items, "context_items_dialog");
    wt::PressLater(items, IDCANCEL);
    EXPECT_TRUE(wt::WaitGone(items));
    CancelSetup();
}

// OK writes every item, changed or not; cancelling the setup dialog after
// that keeps them and stores none of its own choices.
TEST_F(ContextItems, OkWritesEveryItemAndSetupCancelKeepsThem)
{
    HWND items = Open();
    ASSERT_TRUE(items);
    ASSERT_TRUE(SameItems(items));
    for (int id : {102, 105, 109})
        wt::Press(items, id);
    wt::PressLater(items, IDOK);
    ASSERT_TRUE(wt::WaitGone(items));
    std::map<std::string, DWORD> expected;
    for (int i = 0; i < ItemCount; ++i)
        expected[ItemNames[i]] = (i == 1 || i == 4 || i == 8) ? 0 : 1;
    EXPECT_EQ(expected, StoredItems());
    CancelSetup();
    EXPECT_EQ(expected, StoredItems());
    EXPECT_TRUE(wt::StoredOptionValues().empty());
}

TEST_F(ContextItems, CancelEscAndCloseBoxWriteNothing)
{
    wt::SetDword(HKEY_CURRENT_USER, ItemsKey, "Extr", 0);
    for (const char* way : {"Cancel", "Esc", "close box"}) {
        SCOPED_TRACE(way);
        wt::RegSnapshot before = wt::Snapshot(HKEY_CURRENT_USER, "Software\\Molvane");
        HWND items = Open();
        ASSERT_TRUE(items);
        EXPECT_FALSE(wt::IsChecked(items, 103));
        for (int id : {101, 103, 108})
            wt::Press(items, id);
        if (way[0] == 'C')
            wt::PressLater(items, IDCANCEL);
        else if (way[0] == 'E')
            wt::TypeKey(items, VK_ESCAPE);
        else
            wt::CloseBox(items);
        ASSERT_TRUE(wt::WaitGone(items));
        // The setup dialog is still open and answers.
        EXPECT_TRUE(IsWindowVisible(setup));
        EXPECT_EQ("", wt::Diff(before, wt::Snapshot(HKEY_CURRENT_USER, "Software\\Molvane")));
    }
    CancelSetup();
}

// Another program may have stored any number: every one but 0 shows its
// item ticked, and OK stores 1 for it.
TEST_F(ContextItems, NumbersOtherThanZeroAndOneShowTicked)
{
    const DWORD stored[] = {2, 5, 0xFFFFFFFF, 0x80000000, 0, 1, 0, 7, 1};
    static_assert(sizeof stored / sizeof stored[0] == sizeof ItemNames / sizeof ItemNames[0], "a number for each item");
    for (int i = 0; i < ItemCount; ++i)
        wt::SetDword(HKEY_CURRENT_USER, ItemsKey, ItemNames[i], stored[i]);
    HWND items = Open();
    ASSERT_TRUE(items);
    ASSERT_TRUE(SameItems(items));
    std::map<std::string, DWORD> expected;
    for (int i = 0; i < ItemCount; ++i) {
        EXPECT_EQ(stored[i] != 0, wt::IsChecked(items, IDC_MENU_ITEM_FIRST + i)) << ItemNames[i];
        expected[ItemNames[i]] = stored[i] != 0 ? 1 : 0;
    }
    wt::PressLater(items, IDOK);
    ASSERT_TRUE(wt::WaitGone(items));
    EXPECT_EQ(expected, StoredItems());
    CancelSetup();
}

// The Help button and F1 open topic 310, and the setup dialog behind does
// not open its own topic as well.
TEST_F(ContextItems, HelpOpensTopic310Only)
{
    HWND items = Open();
    ASSERT_TRUE(items);
    EXPECT_EQ((std::vector<std::string>{"310", "310"}), wt::HelpTopicsOpened(items, log));
    wt::PressLater(items, IDCANCEL);
    EXPECT_TRUE(wt::WaitGone(items));
    CancelSetup();
}

}  // namespace
