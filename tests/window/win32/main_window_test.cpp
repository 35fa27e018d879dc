// The real murkle.exe on a real desktop, seen from outside: what the user
// sees and can do with its window. What every desktop's window does alike is
// expected as behaviours.json says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "behaviours.hpp"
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
    const Behaviour& expected = Expected();
    const auto [width, height] = expected.Size("client");
    EXPECT_EQ(TextOf(form), Utf16(expected.Text("caption")));
    const RECT client = ClientOf(form);
    EXPECT_EQ(client.right, width);
    EXPECT_EQ(client.bottom, height);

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
    EXPECT_EQ(viewClient.right, width) << "the view fills the client area";
    EXPECT_EQ(viewClient.bottom, height);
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
    Expected();
    const RECT outer = OuterOf(form);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    EXPECT_EQ(outer.left, std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2));
    EXPECT_EQ(outer.top, std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2));
}

TEST_F(MainWindow, ShowsTheGeneratorsFramesInOrderEveryTick) {
    const Behaviour& expected = Expected();
    const int frames = expected.Number("frames"), lines = expected.Number("lines");
    // The view is empty until the first tick, unless that has come already.
    Change shown = ReadView(view);
    if (shown.text.empty()) shown = NextChange(view, shown);
    ASSERT_EQ(shown.text, ExpectedViewText(1)) << "frame 1";
    // Each tick after the first, as it changes the view.
    std::vector<Change> ticks;
    for (int frame = 2; frame <= frames; ++frame) {
        shown = NextChange(view, shown);
        ASSERT_EQ(shown.text, ExpectedViewText(frame)) << "frame " << frame;
        ticks.push_back(shown);
    }
    ExpectPeriod(ticks, expected.Size("period"));
    EXPECT_EQ(shown.text.size(), static_cast<std::size_t>(lines * (expected.Number("columns") + 2)))
        << "each line ends in CR LF";
    EXPECT_EQ(SendMessageW(view, EM_GETLINECOUNT, 0, 0), lines + 1)
        << "the lines and the empty one after the last break";
}

TEST_F(MainWindow, TypingEditsTheViewUntilTheNextTickSweepsItAway) {
    const std::wstring typing = Utf16(Expected().Text("typed"));
    // Right after a tick, so that the typing most likely lands before the next.
    const std::wstring text = NextText(TextOf(view));
    int frame = 1;
    while (frame < 50 && text != ExpectedViewText(frame)) ++frame;
    ASSERT_LT(frame, 50) << "not a frame of the sequence";

    SendMessageW(view, EM_SETSEL, 0, 0);
    TypeText(typing, {VK_TAB, VK_RETURN});
    // Enter starts a line; Tab is not typed. The keys are all taken before
    // the next tick, or all after it: over this frame or over the next.
    const std::wstring typed = typing + L"\r\n";
    std::wstring seen;
    ASSERT_TRUE(WaitFor([&] {
        seen = TextOf(view);
        return seen == typed + text || seen == typed + ExpectedViewText(frame + 1);
    })) << "typed: "
        << Utf8(typed) << "; the view begins " << Utf8(seen.substr(0, 40));
    if (seen != typed + text) ++frame;  // a tick came first
    EXPECT_EQ(NextText(seen), ExpectedViewText(frame + 1)) << "the next tick replaces everything";
}

TEST_F(MainWindow, TheViewHasTheFocus) {
    Expected();
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(WaitFor([&] { return GetGUIThreadInfo(program->ThreadId(), &info) && info.hwndFocus == view; }));
    EXPECT_EQ(info.hwndActive, form);
}

TEST_F(MainWindow, KeepsTickingWhileMinimisedAndIsNotCentredAgain) {
    const Behaviour& expected = Expected();
    const auto [left, top] = expected.Size("moved");
    // Moved by the user, then minimised and restored: it stays where it was put.
    SetWindowPos(form, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(WaitFor([&, left = left] { return OuterOf(form).left == left; }));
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
    EXPECT_EQ(ClientOf(form).right, expected.Size("client").first);
}

TEST_F(MainWindow, MaximisedTheViewGrowsWithTheClientArea) {
    const auto [width, height] = Expected().Size("client");
    ShowWindow(form, SW_MAXIMIZE);
    ASSERT_TRUE(WaitFor([&, width = width] { return IsZoomed(form) && ClientOf(form).right > width; }));
    const RECT client = ClientOf(form);
    ASSERT_TRUE(WaitFor([&] { return ClientOf(view).right == client.right; }));
    EXPECT_EQ(ClientOf(view).bottom, client.bottom);

    ShowWindow(form, SW_RESTORE);
    ASSERT_TRUE(WaitFor([&, width = width] { return !IsZoomed(form) && ClientOf(view).right == width; }));
    EXPECT_EQ(ClientOf(form).bottom, height);
    EXPECT_EQ(ClientOf(view).bottom, height);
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

// One channel of 0x00RRGGBB.
int Channel(std::uint32_t colour, int channel) { return static_cast<int>(colour >> (16 - 8 * channel) & 0xFF); }

// Whether `pixel` is a mix of `from` and `to`, as the smoothed edges of
// glyphs are, but for the display's steps: its channels stand in the same
// proportion between the two.
bool OnTheScale(std::uint32_t pixel, std::uint32_t from, std::uint32_t to, int step) {
    for (int a = 0; a < 3; ++a) {
        const int offA = Channel(pixel, a) - Channel(from, a), spanA = Channel(to, a) - Channel(from, a);
        if (spanA == 0 && std::abs(offA) >= step) return false;
        for (int b = a + 1; b < 3; ++b) {
            const int offB = Channel(pixel, b) - Channel(from, b), spanB = Channel(to, b) - Channel(from, b);
            if (spanA != 0 && spanB != 0 &&
                std::abs(offA * spanB - offB * spanA) >= step * std::max(std::abs(spanA), std::abs(spanB)))
                return false;
        }
    }
    return true;
}

// Whether `pixel` is `colour`, but for the display's steps.
bool Near(std::uint32_t pixel, std::uint32_t colour, int step) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(Channel(pixel, c) - Channel(colour, c)) >= step) return false;
    return true;
}

TEST_F(MainWindow, PaintsOnlyAquaOnBlack) {
    const Behaviour& expected = Expected();
    const std::uint32_t background = expected.Colour("background"), foreground = expected.Colour("text");
    const int step = ShadeStep();
    ASSERT_GT(step, 0) << "a palette display has no scale of shades to judge";
    const std::wstring first = NextText(L"");
    ASSERT_FALSE(first.empty());
    ASSERT_NE(NextText(first), first);  // the second frame, well painted
    const Screenshot shot = CaptureClient(form);
    ASSERT_EQ(shot.width, expected.Size("client").first);
    int black = 0, aqua = 0, left = shot.width, right = -1;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint32_t p = shot.At(x, y);
            if (p == background) ++black;
            if (Near(p, foreground, step)) ++aqua;
            // Anything off the scale from the one to the other is the caret.
            if (!OnTheScale(p, background, foreground, step)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    EXPECT_GT(black, shot.width * shot.height / 2);
    EXPECT_GT(aqua, 0);
    EXPECT_LE(right - left, expected.Number("caret")) << "pixels off the black-aqua scale outside a caret's width";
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
    const Behaviour& expected = Expected();
    // The face the form asks for is the first; Windows has it.
    const std::wstring face = Utf16(expected.List("faces").front());
    const int size = expected.Number("size"), lines = expected.Number("lines");
    std::wstring text;
    ASSERT_TRUE(WaitFor([&] { return !(text = TextOf(view)).empty(); }));
    // The form was designed where "0" in its font, the Japanese face at 12
    // pixels, was 12 pixels high; this desktop's fonts measure the same.
    EXPECT_EQ(LineHeight(L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF", -12, SHIFTJIS_CHARSET), 12);
    const LRESULT first = SendMessageW(view, EM_POSFROMCHAR, 0, 0);
    const auto start = static_cast<WPARAM>(text.find(L'\n') + 1);  // of the second line
    const LRESULT second = SendMessageW(view, EM_POSFROMCHAR, start, 0);
    const int pitch = HIWORD(second) - HIWORD(first);
    EXPECT_EQ(pitch, LineHeight(face.c_str(), -size, ANSI_CHARSET));
    EXPECT_GE(pitch, size);
    EXPECT_EQ(expected.Size("client").second / pitch, lines) << lines << " of the lines are visible";
}

TEST_F(MainWindow, ClosingEndsTheProgramWithZero) {
    const int status = Expected().Number("status");
    PostMessageW(form, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->WaitForExit(), status);
}

// What the caption's close button sends, as the system menu's Close does.
TEST_F(MainWindow, TheSystemMenusCloseEndsItToo) {
    const int status = Expected().Number("status");
    PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(program->WaitForExit(), status);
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

[[maybe_unused]] const bool unchecked = RegisterUncheckedBehaviours<MainWindow>("MainWindow");
[[maybe_unused]] const bool ofNoSuite = RegisterBehavioursOfNoSuite();

}  // namespace
