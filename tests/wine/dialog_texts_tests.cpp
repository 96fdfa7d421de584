// wine-versions: win10 win98
// The shipped texts of the three dialogs, read back from the windows the
// released executable makes: each dialog's caption and every control's
// text in template order, against tables written out here by hand. (The
// layout tests check where the controls are, not what they say; the
// translation kit's table is generated from the resources, so only a table
// of its own can show a text drifting.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/resource_ids.h"
#include "wine/wt/dialog_driver.h"
#include "wine/wt/wine_test.h"

namespace {

enum { NoId = -1 };

// A control's text; null where the program chooses the wording and only
// shows some text.
struct Label {
    int id;
    const char* text;  // UTF-8
};

struct DialogTexts {
    const char* name;
    const char* caption;
    std::vector<Label> labels;
};

const DialogTexts SetupTexts = {"SETUPDLG", u8"Molvane 安装", {
    {IDOK, u8"确定"},
    {NoId, u8"Molvane 关联何种文件"},
    {5101, u8"&XQV"}, {5102, u8"&ZIP"}, {5103, u8"CAB"}, {5104, u8"ARJ"}, {5105, u8"LZH"}, {5106, u8"ACE"},
    {5107, u8"TAR"}, {5108, u8"GZip"}, {5109, u8"UUE"}, {5110, u8"BZ2"}, {5111, u8"JAR"}, {5112, u8"ISO"},
    {NoId, u8""},
    {5119, u8"全部选定(&A)"},
    {NoId, u8"界面设置"},
    {5113, u8"将 Molvane 放到桌面(&D)"},
    {5114, u8"将 Molvane 放到开始菜单(&S)"},
    {5115, u8"创建 Molvane 程序组(&P)"},
    {5116, u8"集成 Molvane 到外壳中(&I)"},
    {NoId, u8"外壳集成"},
    {5117, u8"折叠关联菜单(&T)"},
    {5118, u8"在关联菜单中显示图标(&N)"},
    {IDC_HELP_BUTTON, u8"帮助"},
    {NoId, u8""},
    {5120, u8"   这些选项控制 Molvane 集成到 Windows。第一个选项组是用来选择由 Molvane 处理的档案文件类型。"
           u8"第二组是用来选择放置 Molvane 可执行文件链接的地方。最后一组用来控制集成到 Windows 外壳中。"
           u8"外壳集成在档案文件的关联菜单中提供了诸如“释放”等各项便利的工具，所以通常没有理由禁用它。\n"
           u8"   点击“帮助”按钮阅读关于这些选项的更多细节描述。"},
    {5121, u8"关联菜单项目(&C)..."},
}};

const DialogTexts ContextItemsTexts = {"CONTEXTITEMS", u8"关联菜单项目", {
    {NoId, u8"选择在资源管理器关联菜单中显示的项目"},
    {101, u8"释放文件(&A)..."},
    {102, u8"释放到这里(&X)"},
    {103, u8"释放到 <文件夹\\>(&E)"},
    {104, u8"释放每个档案文件到单独的文件夹(&S)"},
    {105, u8"用 Molvane 打开 (用于 SFX 档案文件)"},
    {106, u8"添加到档案文件(&A)..."},
    {107, u8"添加到 <档案文件名>(&T)"},
    {108, u8"压缩到 <档案文件名> 并邮寄"},
    {109, u8"压缩并邮寄..."},
    {IDOK, u8"确定"},
    {IDCANCEL, u8"取消"},
    {IDC_HELP_BUTTON, u8"帮助"},
}};

// Control 5101 shows the installation folder, filled in at start.
const char FolderShown[] = "<the installation folder>";

const DialogTexts CompletionTexts = {"DONEDLG", u8"Molvane 安装", {
    {IDOK, u8"完成"},
    {NoId, u8"Molvane 已经成功地安装到指定文件夹中"},
    {5101, FolderShown},
    {NoId, u8"使用 Molvane“选项”菜单中的“设置...”命令可以定制更多的选择。"},
    {NoId, u8"如果这是你第一次安装 Molvane，请不要忘记阅读联机帮助。"},
    {5108, nullptr},
    {5109, nullptr},
    {NoId, u8""},
    {5102, u8"运行 Molvane(&R)"},
    {5103, u8"阅读帮助(&H)"},
    {5104, u8"查看授权(&L)"},
    {5105, u8"价格列表(&P)"},
    {5106, u8"访问主页(&M)"},
    {NoId, u8""},
    {5107, u8"感谢你使用 Molvane 简体中文安装版！"},
}};

// A window's text as another process reads it, its line ends as "\n".
std::string TextOf(HWND window)
{
    char text[2048] = "";
    DWORD_PTR got = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_ABORTIFHUNG, 5000, &got);
    std::string s = text;
    for (size_t at; (at = s.find("\r\n")) != std::string::npos;)
        s.erase(at, 1);
    for (char& c : s)
        if (c == '\r')
            c = '\n';
    return s;
}

std::string Row(int id, const std::string& text) { return std::to_string(id) + " \"" + text + "\""; }

// The caption and one row a control, in window order (the template's),
// as the table says they are.
std::vector<std::string> Expected(const DialogTexts& table, const std::string& folder)
{
    std::vector<std::string> rows = {"caption \"" + wt::Gbk(table.caption) + "\""};
    for (const Label& label : table.labels) {
        std::string text = !label.text ? "<its own wording>"
                         : label.text == FolderShown ? folder
                                                     : wt::Gbk(label.text);
        rows.push_back(Row(label.id, text));
    }
    return rows;
}

// The same as the dialog shows them; a control whose wording the table
// leaves to the program counts as shown when it has some text.
std::vector<std::string> Shown(const DialogTexts& table, HWND dialog)
{
    std::vector<std::string> rows = {"caption \"" + TextOf(dialog) + "\""};
    size_t i = 0;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT), ++i) {
        int id = GetDlgCtrlID(c) == 0xFFFF ? NoId : GetDlgCtrlID(c);
        std::string text = TextOf(c);
        if (i < table.labels.size() && !table.labels[i].text && table.labels[i].id == id && !text.empty())
            text = "<its own wording>";
        rows.push_back(Row(id, text));
    }
    return rows;
}

class ShippedTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = "C:\\Molvane\\texts";
        wt::MakeInstallFolder(folder, wt::Build::Release);
        wt::DeleteTree(HKEY_CURRENT_USER, "Software\\Molvane");
    }
    void TearDown() override { wt::CloseOtherWindows(run.Pid()); }
    std::string folder;
    wt::SetupRun run;
};

// One setup run shows the three dialogs in turn: the setup dialog, the
// context-menu items dialog opened from it, and after OK the completion
// dialog.
TEST_F(ShippedTexts, EachDialogShowsItsTextsByteForByte)
{
    ASSERT_TRUE(run.Start(folder));
    HWND setup = run.SetupDialog();
    ASSERT_TRUE(setup);
    EXPECT_EQ(Expected(SetupTexts, folder), Shown(SetupTexts, setup)) << SetupTexts.name;

    wt::PressLater(setup, IDC_CONTEXT_ITEMS);
    HWND items = run.ContextItemsDialog();
    ASSERT_TRUE(items);
    EXPECT_EQ(Expected(ContextItemsTexts, folder), Shown(ContextItemsTexts, items)) << ContextItemsTexts.name;
    wt::PressLater(items, IDCANCEL);
    ASSERT_TRUE(wt::WaitGone(items));

    // No program group: its folder window is not what this test looks at.
    SendMessageA(GetDlgItem(setup, IDC_PROGRAMS), BM_SETCHECK, BST_UNCHECKED, 0);
    wt::PressLater(setup, IDOK);
    HWND done = run.CompletionDialog(30000);
    ASSERT_TRUE(done);
    EXPECT_EQ(Expected(CompletionTexts, folder), Shown(CompletionTexts, done)) << CompletionTexts.name;
    wt::PressLater(done, IDOK);
    EXPECT_EQ(0u, run.child.Wait(15000));
}

}  // namespace
