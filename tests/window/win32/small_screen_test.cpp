// Run by small_screen.sh on a screen smaller than the window.
#include <gtest/gtest.h>

#include "probe.hpp"

namespace {

using namespace probe;

TEST(SmallScreen, AWindowLargerThanTheScreenOpensAtItsTopLeftCorner) {
    Program program(Launch{MURKLE_EXE});
    HWND form = program.WaitForWindow(L"TForm1");
    ASSERT_NE(form, nullptr);
    const RECT outer = OuterOf(form);
    // These checks are fatal because on a larger screen the position expected below would say
    // nothing about a window that does not fit.
    ASSERT_LT(GetSystemMetrics(SM_CXSCREEN), outer.right - outer.left) << "needs a screen narrower than the window";
    ASSERT_LT(GetSystemMetrics(SM_CYSCREEN), outer.bottom - outer.top) << "and lower than it";
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
    EXPECT_EQ(ClientOf(form).right, 320) << "the window keeps its size";
    EXPECT_EQ(ClientOf(form).bottom, 240);
    // Posted, not sent, so the test does not block while the program handles it; the exit code
    // shows a normal end.
    PostMessageW(form, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(), 0);
}

}  // namespace
