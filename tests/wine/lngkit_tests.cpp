// The translation-file kit (its Windows build) against the real program:
// the template loads and translates every text to itself, every text of a
// changed template reaches the screen, and the shipped samples work.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <set>

#include "kit.h"
#include "wine/wt/dialog_driver.h"
#include "wine/wt/language_view.h"
#include "wine/wt/program_view.h"
#include "wine/wt/wine_test.h"

namespace {

std::string Kit() { return "\"" + wt::Join(wt::FromUnix(wt::Env("MOLVANE_TOOLS_DIR")), "lngkit.exe") + "\""; }
// Left without quotes, since the path goes both to CopyOne and into command lines, where the
// caller adds them.
std::string Sample(const char* name) { return wt::Join(wt::FromUnix(wt::Env("MOLVANE_LANG_DIR")), name); }

// The kind is part of the key, so a wrong one here would look up a key that the template does not
// hold. Every role but Message belongs to a dialog.
TranslationKind KindOf(const ProgramText& t)
{
    return t.role == TextRole::Message ? TranslationKind::Message : TranslationKind::Dialog;
}

TEST(KitTemplate, LoadsInTheProgramAndTranslatesEveryTextToItself)
{
    std::string folder = wt::MakeInstallFolder("C:\\Kit\\Identity", wt::Build::Probe);
    std::string log = wt::FreshTestLog("C:\\Kit\\identity.log");
    // The template is written beside the program as uninstall.lng, before the program is observed
    // for the first time.
    ASSERT_EQ(0u, wt::Run(Kit() + " template -o \"" + wt::Join(folder, "uninstall.lng") + "\""));

    wt::ProgramView view = wt::ObserveView(folder);
    std::vector<std::string> indexed = wt::LogDetails(log, "LanguageIndexed");
    ASSERT_FALSE(indexed.empty()) << "the template was not loaded";
    EXPECT_GT(std::stoi(indexed[0]), (int)lngkit::KnownEntries().size());
    // With each text translated to itself, the screen must show the program's own table unchanged.
    wt::ExpectSameView(wt::ExpectedView(OwnTexts, OwnTextsCount, folder, wt::TableText), view);

    // Every text the real dialogs hand to the translation has a key the kit knows.
    std::set<std::string> known;
    for (const lngkit::KnownEntry& e : lngkit::KnownEntries())
        known.insert(e.key);
    // Captions are checked even when empty, since an empty caption is looked up too and meets the
    // key of the dialog's scale entry. Empty control texts are not translated, so they need no
    // key.
    for (const auto& d : view.dialogs) {
        EXPECT_TRUE(known.count(lngkit::Key(TranslationKind::Dialog, d.first.c_str(), d.second.caption)));
        for (const wt::ControlText& c : d.second.controls)
            if (!c.text.empty() && !(d.first == "DONEDLG" && c.id == 5101))
                EXPECT_TRUE(known.count(lngkit::Key(TranslationKind::Dialog, d.first.c_str(), c.text)))
                    << d.first << " " << c.id;
    }
}

TEST(KitTemplate, EveryTextOfAChangedTemplateReachesTheScreen)
{
    std::string folder = wt::MakeInstallFolder("C:\\Kit\\Changed", wt::Build::Release);
    wt::ProgramView plain;
    // The original sizes are taken while no uninstall.lng exists yet; the scaled ones are compared
    // with them at the end.
    wt::ObserveDialogs(folder, plain);

    // Each translation becomes a tag of its own, each dialog is scaled.
    std::string path = wt::Join(folder, "uninstall.lng");
    ASSERT_EQ(0u, wt::Run(Kit() + " template -o \"" + path + "\""));
    std::string file = wt::ReadWholeFile(path);
    std::map<std::string, std::string> tag;
    int n = 0;
    for (const lngkit::KnownEntry& e : lngkit::KnownEntries()) {
        // The direction entry keeps the template's value, so this test changes texts and sizes
        // alone.
        if (e.use == lngkit::KnownEntry::Direction)
            continue;
        // Texts become T1, T2 and so on, so that two swapped translations are told apart; a scale
        // entry uses up no number.
        std::string t = e.use == lngkit::KnownEntry::Scale ? "120*110" : "T" + std::to_string(++n);
        // A text with a placeholder keeps one in its translation, as in "T7 %s", so that the
        // inserted value can still appear.
        if (e.text.find("%s") != std::string::npos)
            t += " %s";
        tag[e.key] = t;
        // The newline before the key and the quote after it tie the match to the start of an
        // entry, not to the same digits inside some text.
        size_t at = file.find("\n" + e.key + "=\"");
        ASSERT_NE(std::string::npos, at) << e.label;
        // The replacement runs from the key up to the carriage return and leaves the line end
        // alone: with the newline at 100 and the return at 125, the 24 characters from 101 on are
        // exchanged.
        size_t end = file.find('\r', at + 1);
        file.replace(at + 1, end - at - 1, e.key + "=\"" + t + "\"");
    }
    ASSERT_TRUE(wt::WriteWholeFile(path, file));

    wt::ProgramView view = wt::ObserveView(folder, "kit_changed");
    // The expected text is found through the same key the file was changed by. A text whose key
    // has no tag yields an empty string here.
    wt::ExpectSameView(wt::ExpectedView(OwnTexts, OwnTextsCount, folder,
                            [&](const ProgramText& t) { return tag[lngkit::Key(KindOf(t), t.dialog, t.text)]; }),
                   view);
    // A client area of 300 by 200 must become 360 by 220; the two pixels of tolerance take up
    // rounding.
    for (const auto& d : plain.dialogs) {
        const SIZE& before = d.second.client;
        const SIZE& after = view.dialogs[d.first].client;
        EXPECT_NEAR(before.cx * 120 / 100, after.cx, 2) << d.first;
        EXPECT_NEAR(before.cy * 110 / 100, after.cy, 2) << d.first;
    }
}

TEST(KitSamples, EnglishSampleTurnsTheShippedProgramEnglish)
{
    std::string folder = wt::MakeInstallFolder("C:\\Kit\\English", wt::Build::Release);
    ASSERT_TRUE(wt::CopyOne(Sample("english\\uninstall.lng"), wt::Join(folder, "uninstall.lng")));
    wt::ProgramView view = wt::ObserveView(folder, "english_lng");
    // The sample has to give the same wording as the built-in English table, so a change to either
    // needs the other changed too.
    wt::ExpectSameView(wt::ExpectedView(EnglishTexts, EnglishTextsCount, folder, wt::TableText), view);
}

TEST(KitSamples, RightToLeftSampleMirrorsEveryDialog)
{
    std::string folder = wt::MakeInstallFolder("C:\\Kit\\Mirrored", wt::Build::Release);
    ASSERT_TRUE(wt::CopyOne(Sample("rtl\\uninstall.lng"), wt::Join(folder, "uninstall.lng")));
    wt::ProgramView view;
    wt::ObserveDialogs(folder, view, "rtl");
    // The count is settled first, because the loop below would pass without checking anything if
    // no dialog had been seen.
    ASSERT_EQ(3u, view.dialogs.size());
    for (const auto& d : view.dialogs)
        EXPECT_TRUE(d.second.exStyle & WS_EX_LAYOUTRTL) << d.first;
}

TEST(KitSamples, CheckOfTheWindowsBuildPassesTheSamplesAndFailsABrokenFile)
{
    EXPECT_EQ(0u, wt::Run(Kit() + " check \"" + Sample("english\\uninstall.lng") + "\""));
    EXPECT_EQ(0u, wt::Run(Kit() + " check \"" + Sample("rtl\\uninstall.lng") + "\""));
    // The folder is made here as well, so that this test also runs alone, without those that
    // install below it.
    wt::MakeDirs("C:\\Kit");
    ASSERT_TRUE(wt::WriteWholeFile("C:\\Kit\\broken.lng", "***messages***\r\n92AB48BE=\"x\"\r\n"));
    EXPECT_EQ(1u, wt::Run(Kit() + " check C:\\Kit\\broken.lng"));
}

}  // namespace
