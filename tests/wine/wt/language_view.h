// What the program must show in a language, built from the kit's table of
// the program's texts, and its comparison with what the program showed.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "program_texts.h"
#include "wine/wt/program_view.h"
#include "wine/wt/wine_test.h"

namespace wt {

inline void PrintTo(const ControlText& c, std::ostream* os) { *os << c.id << ":\"" << c.text << "\""; }

inline std::string FillFirst(std::string text, const std::string& value)
{
    size_t at = text.find("%s");
    return at == std::string::npos ? text : text.replace(at, 2, value);
}

// What the program must show when each text of the table appears as shown().
inline ProgramView ExpectedView(const ProgramText* table, size_t count, const std::string& folder,
                                const std::function<std::string(const ProgramText&)>& shown)
{
    ProgramView v;
    std::map<int, std::string> message;
    for (size_t i = 0; i < count; ++i) {
        const ProgramText& t = table[i];
        if (t.role == TextRole::Message) {
            message[t.id] = shown(t);
        } else if (t.role == TextRole::Caption) {
            v.dialogs[t.dialog].caption = shown(t);
        } else {
            std::string text = *t.text ? shown(t) : "";
            // The completion dialog fills in the installation folder.
            if (std::string(t.dialog) == "DONEDLG" && t.id == 5101)
                text = folder;
            v.dialogs[t.dialog].controls.push_back({t.id, text});
        }
    }
    v.displayName = message[5101];
    v.nativeType = message[5109];
    v.zipType = message[5110];
    v.recoveryType = message[5111];
    v.groupLinks = {"Molvane.lnk", message[5102] + ".lnk", message[5103] + ".lnk"};
    v.confirmCaption = v.listErrorCaption = v.warningCaption = message[5104];
    v.confirmText = message[5107];
    v.listErrorText = FillFirst(message[5108], Join(folder, "Uninstall.lst"));
    v.warningText = message[5105] + "\n" + FillFirst(message[5106], Join(folder, "Uninstall.exe"));
    return v;
}

inline void ExpectSameView(const ProgramView& want, const ProgramView& got)
{
    for (const auto& d : want.dialogs) {
        auto found = got.dialogs.find(d.first);
        ASSERT_TRUE(found != got.dialogs.end()) << d.first << " never appeared";
        EXPECT_EQ(d.second.caption, found->second.caption) << d.first;
        EXPECT_EQ(d.second.controls, found->second.controls) << d.first;
    }
    EXPECT_EQ(want.displayName, got.displayName);
    EXPECT_EQ(want.nativeType, got.nativeType);
    EXPECT_EQ(want.zipType, got.zipType);
    EXPECT_EQ(want.recoveryType, got.recoveryType);
    EXPECT_EQ(want.groupLinks, got.groupLinks);
    EXPECT_EQ(want.confirmCaption, got.confirmCaption);
    EXPECT_EQ(want.confirmText, got.confirmText);
    EXPECT_EQ(want.listErrorCaption, got.listErrorCaption);
    EXPECT_EQ(want.listErrorText, got.listErrorText);
    EXPECT_EQ(want.warningCaption, got.warningCaption);
    EXPECT_EQ(want.warningText, got.warningText);
}

inline ProgramView ObserveView(const std::string& folder, const std::string& screenshots = "")
{
    ProgramView view;
    ObserveDialogs(folder, view, screenshots);
    ObserveMessages(folder, view);
    return view;
}

inline std::string TableText(const ProgramText& t) { return t.text; }

}  // namespace wt
