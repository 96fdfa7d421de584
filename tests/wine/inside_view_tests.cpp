// wine-versions: win10
// The harness's reader reaches a program whose window thread is hardly ever
// waiting: it runs when the thread takes a message, never where the thread
// happens to be (support/inside_view.cpp says why that would hang).
#include <gtest/gtest.h>

#include "wine/wt/inside_view.h"
#include "wine/wt/processes.h"
#include "wine/wt/screen.h"
#include "wine/wt/wine_test.h"

namespace {

TEST(InsideView, ReadsAWindowWhoseThreadIsAlwaysBusy)
{
    wt::Child busy;
    ASSERT_TRUE(wt::Start(busy, "\"" + wt::Join(wt::TestBinaryFolder(), "busy_window.exe") + "\""));
    HWND window = wt::WaitForWindow(busy.pi.dwProcessId, "BusyWindow");
    ASSERT_TRUE(window);
    for (int round = 1; round <= 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        wt::LiveWindow live = wt::ReadLiveWindow(busy.pi.dwProcessId, window);
        ASSERT_TRUE(live.read);
        EXPECT_EQ(300, live.window.right - live.window.left);
    }
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, busy.Wait(20000));
}

}  // namespace
