// The English language module beside the shipped executable: every dialog,
// message, registry description and shortcut title is English.
#include <gtest/gtest.h>

#include "support/language_view.h"
#include "support/wine_test.h"

namespace {

TEST(EnglishModule, EveryTextTheProgramShowsOrWritesIsEnglish)
{
    std::string folder = wt::MakeInstallFolder("C:\\English Module", wt::Build::Release);
    ASSERT_TRUE(wt::CopyOne(wt::Join(wt::ReleaseDir(), "english\\xqvlng.dll"), wt::Join(folder, "xqvlng.dll")));
    wt::ProgramView view = lv::Observe(folder, "english_module");
    lv::ExpectSameView(lv::Expected(EnglishTexts, EnglishTextsCount, folder, lv::Identity), view);
}

}  // namespace
