// The real murkle.exe on a real desktop, seen from outside: what the user
// sees and can do with its window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "program_test.hpp"

namespace {

using namespace probe;

class MainWindow : public ProgramTest {
protected:
    void SetUp() override { StartShowing(Launch{MURKLE_EXE}); }

    // Waits for the view to show something other than `previous`.
    std::wstring NextText(const std::wstring& previous) {
        std::wstring text = previous;
        WaitFor([&] { return (text = TextOf(view)) != previous; });
        return text;
    }
};

TEST_F(MainWindow, HasTheCaptionSizeAndFrameOfAFixedWindow) {
    EXPECT_EQ(TextOf(form), L"murkle");
    const RECT client = ClientOf(form);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);

    const LONG_PTR style = GetWindowLongPtrW(form, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME) << "the border must not resize";
    // The edges answer as a plain border, not as sizing handles.
    const RECT outer = OuterOf(form);
    const LPARAM leftEdge = MAKELPARAM(outer.left, (outer.top + outer.bottom) / 2);
    EXPECT_EQ(SendMessageW(form, WM_NCHITTEST, 0, leftEdge), HTBORDER);

    const RECT viewClient = ClientOf(view);
    EXPECT_EQ(viewClient.right, 320) << "the view fills the client area";
    EXPECT_EQ(viewClient.bottom, 240);
    const LONG_PTR viewStyle = GetWindowLongPtrW(view, GWL_STYLE);
    const LONG_PTR viewExStyle = GetWindowLongPtrW(view, GWL_EXSTYLE);
    EXPECT_TRUE(viewStyle & ES_MULTILINE);
    EXPECT_TRUE(viewStyle & ES_AUTOHSCROLL) << "no word wrap";
    EXPECT_FALSE(viewStyle & (WS_HSCROLL | WS_VSCROLL));
    EXPECT_FALSE(viewStyle & WS_BORDER);
    EXPECT_FALSE(viewExStyle & WS_EX_CLIENTEDGE);
    EXPECT_FALSE(viewStyle & ES_READONLY);
}

TEST_F(MainWindow, OpensCentredOnThePrimaryScreen) {
    const RECT outer = OuterOf(form);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    EXPECT_EQ(outer.left, std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2));
    EXPECT_EQ(outer.top, std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2));
}

TEST_F(MainWindow, ShowsTheGeneratorsFramesInOrderEveryTick) {
    // The view is empty until the first tick, unless that has come already.
    std::wstring text = TextOf(view);
    if (text.empty()) text = NextText(text);
    for (int frame = 1; frame <= 4; ++frame) {
        ASSERT_EQ(text, ExpectedViewText(frame)) << "frame " << frame;
        if (frame < 4) text = NextText(text);
    }
    EXPECT_EQ(text.size(), 680u);
    EXPECT_EQ(SendMessageW(view, EM_GETLINECOUNT, 0, 0), 21) << "20 lines and the empty one after the last break";
}

TEST_F(MainWindow, TypingEditsTheViewUntilTheNextTickSweepsItAway) {
    int frame = 0;
    std::wstring text;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Right after a tick, so that the typing lands well before the next.
        text = NextText(text);
        while (frame < 50 && text != ExpectedViewText(frame)) ++frame;
        ASSERT_LT(frame, 50) << "not a frame of the sequence";

        SendMessageW(view, EM_SETSEL, 0, 0);
        TypeText(L"ab");
        PressKey(VK_TAB);
        PressKey(VK_RETURN);
        const std::wstring typed = L"ab\r\n" + text;  // Enter starts a line; Tab is not typed
        const std::wstring next = ExpectedViewText(frame + 1);
        std::wstring seen;
        WaitFor([&] { return (seen = TextOf(view)) == typed || seen == next; });
        if (seen == next) continue;  // a tick came first; try again
        ASSERT_EQ(Utf8(seen.substr(0, 40)), Utf8(typed.substr(0, 40)));
        EXPECT_EQ(NextText(typed), next) << "the next tick replaces everything";
        return;
    }
    FAIL() << "the typing never showed as expected between two ticks";
}

TEST_F(MainWindow, TheViewHasTheFocus) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(WaitFor([&] { return GetGUIThreadInfo(program->ThreadId(), &info) && info.hwndFocus == view; }));
    EXPECT_EQ(info.hwndActive, form);
}

TEST_F(MainWindow, KeepsTickingWhileMinimisedAndIsNotCentredAgain) {
    // Moved by the user, then minimised and restored: it stays where it was put.
    SetWindowPos(form, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(WaitFor([&] { return OuterOf(form).left == 40; }));
    const RECT before = OuterOf(form);

    ShowWindow(form, SW_MINIMIZE);
    ASSERT_TRUE(WaitFor([&] { return IsIconic(form) != FALSE; }));
    std::wstring text = TextOf(view);
    text = NextText(text);
    const std::wstring later = NextText(text);
    EXPECT_NE(later, text) << "frames go on while minimised";

    ShowWindow(form, SW_RESTORE);
    ASSERT_TRUE(WaitFor([&] { return !IsIconic(form); }));
    const RECT after = OuterOf(form);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(ClientOf(form).right, 320);
}

TEST_F(MainWindow, MaximisedTheViewGrowsWithTheClientArea) {
    ShowWindow(form, SW_MAXIMIZE);
    ASSERT_TRUE(WaitFor([&] { return IsZoomed(form) && ClientOf(form).right > 320; }));
    const RECT client = ClientOf(form);
    ASSERT_TRUE(WaitFor([&] { return ClientOf(view).right == client.right; }));
    EXPECT_EQ(ClientOf(view).bottom, client.bottom);

    ShowWindow(form, SW_RESTORE);
    ASSERT_TRUE(WaitFor([&] { return !IsZoomed(form) && ClientOf(view).right == 320; }));
    EXPECT_EQ(ClientOf(form).bottom, 240);
    EXPECT_EQ(ClientOf(view).bottom, 240);
}

// How far apart neighbouring shades of a channel can be on this display:
// 1 where every channel has 8 bits; at 15 or 16 bits per pixel the coarsest
// channel has 5, and anti-aliased shades land on its steps. 0 for a
// palette, which has no scale of shades.
int ShadeStep() {
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bits >= 24 ? 1 : bits >= 15 ? 8 : 0;
}

TEST_F(MainWindow, PaintsOnlyAquaOnBlack) {
    const int step = ShadeStep();
    ASSERT_GT(step, 0) << "a palette display has no scale of shades to judge";
    const std::wstring first = NextText(L"");
    ASSERT_FALSE(first.empty());
    ASSERT_NE(NextText(first), first);  // the second frame, well painted
    const Screenshot shot = CaptureClient(form);
    ASSERT_EQ(shot.width, 320);
    int black = 0, aqua = 0, left = shot.width, right = -1;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint32_t p = shot.At(x, y);
            const int r = static_cast<int>(p >> 16), g = static_cast<int>(p >> 8 & 0xFF),
                      b = static_cast<int>(p & 0xFF);
            if (p == 0) ++black;
            if (r < step && g > 255 - step && b > 255 - step) ++aqua;
            // Smoothed edges of glyphs mix the two: no red, as much green as
            // blue, but for the display's steps. Anything else is the caret.
            if (r >= step || std::abs(g - b) >= step) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    EXPECT_GT(black, shot.width * shot.height / 2);
    EXPECT_GT(aqua, 0);
    EXPECT_LE(right - left, 2) << "pixels off the black-aqua scale outside a caret's width";
}

// Height of a line set in `face` at `height` pixels, on this desktop.
int LineHeight(const wchar_t* face, int height, BYTE charset) {
    HDC screen = GetDC(nullptr);
    HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    HGDIOBJ previous = SelectObject(screen, font);
    SIZE zero{};
    GetTextExtentPoint32W(screen, L"0", 1, &zero);
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return zero.cy;
}

TEST_F(MainWindow, SetsTheViewIn19PixelConsolasShowingAtMostTwelveLines) {
    ASSERT_TRUE(WaitFor([&] { return !TextOf(view).empty(); }));
    // The form was designed where "0" in its font, the Japanese face at 12
    // pixels, was 12 pixels high; this desktop's fonts measure the same.
    EXPECT_EQ(LineHeight(L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF", -12, SHIFTJIS_CHARSET), 12);
    const LRESULT first = SendMessageW(view, EM_POSFROMCHAR, 0, 0);
    const LRESULT second = SendMessageW(view, EM_POSFROMCHAR, 34, 0);  // start of the second line
    const int pitch = HIWORD(second) - HIWORD(first);
    EXPECT_EQ(pitch, LineHeight(L"Consolas", -19, ANSI_CHARSET));
    EXPECT_GE(pitch, 19);
    EXPECT_EQ(240 / pitch, 12) << "12 of the 20 lines are visible";
}

TEST_F(MainWindow, ClosingEndsTheProgramWithZero) {
    PostMessageW(form, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->WaitForExit(), 0);
}

TEST_F(MainWindow, TheSystemMenusCloseEndsItToo) {
    PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(program->WaitForExit(), 0);
}

TEST(StartUp, HonoursTheShowStateTheProcessWasStartedWith) {
    Program program(Launch{MURKLE_EXE, L"", SW_SHOWMINNOACTIVE});
    HWND form = program.WaitForWindow(L"TForm1");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(WaitFor([&] { return IsIconic(form) != FALSE; }));
    ShowWindow(form, SW_RESTORE);
    ASSERT_TRUE(WaitFor([&] { return !IsIconic(form); }));
    EXPECT_EQ(ClientOf(form).right, 320);
    EXPECT_EQ(ClientOf(form).bottom, 240);
}

}  // namespace
