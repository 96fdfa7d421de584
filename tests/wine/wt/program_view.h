// Everything the real executable shows or writes in its language, gathered
// through the platform: the three dialogs walked as a person would, the
// uninstaller's message boxes, the registry descriptions and the titles of
// the program-group shortcuts.
#pragma once
#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace wt {

struct ControlText {
    int id;
    std::string text;
    bool operator==(const ControlText& o) const { return id == o.id && text == o.text; }
};
struct DialogScreen {
    std::string caption;
    // Children in window order, which is the template's order.
    std::vector<ControlText> controls;
    SIZE client{};
    LONG exStyle = 0;
};
// The caption and child texts of a dialog of another process.
DialogScreen ReadDialogScreen(HWND dialog);

struct ProgramView {
    std::map<std::string, DialogScreen> dialogs;  // by template name
    std::string displayName;
    std::string nativeType, zipType, recoveryType;
    std::set<std::string> groupLinks;  // file names in the program group
    std::string confirmCaption, confirmText;
    std::string listErrorCaption, listErrorText;
    std::string warningCaption, warningText;
};

// Runs "/setup" in the folder: the setup dialog, its context-menu items
// dialog (cancelled) and the completion dialog; with a prefix each is also
// saved as screenshot PREFIX_setup, PREFIX_context_items, PREFIX_done.
void ObserveDialogs(const std::string& folder, ProgramView& view, const std::string& screenshotPrefix = "");
// After a setup: the registered texts, the group's shortcuts, the
// confirmation (answered No), the list-file error (no "Uninstall.lst") and
// the "/warning" message.
void ObserveMessages(const std::string& folder, ProgramView& view);

}  // namespace wt
