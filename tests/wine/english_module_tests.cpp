// The English language module beside the shipped executable: every dialog,
// message, registry description and shortcut title is English.
#include <gtest/gtest.h>

#include "wine/wt/language_view.h"
#include "wine/wt/wine_test.h"

namespace {

TEST(EnglishModule, EveryTextTheProgramShowsOrWritesIsEnglish)
{
    std::string folder = wt::MakeInstallFolder("C:\\English Module", wt::Build::Release);
    ASSERT_TRUE(wt::CopyOne(wt::Join(wt::ReleaseDir(), "english\\xqvlng.dll"), wt::Join(folder, "xqvlng.dll")));
    wt::ProgramView view = wt::ObserveView(folder, "english_module");
    wt::ExpectSameView(wt::ExpectedView(EnglishTexts, EnglishTextsCount, folder, wt::TableText), view);
}

}  // namespace
