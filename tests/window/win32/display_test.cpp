// What the view looks like on the display at hand, whatever its density and
// whatever fonts it has: run in the usual session and again in sessions of
// their own, at another density (density.sh) and without Consolas
// (no_consolas.sh). What every desktop's view does alike is expected as
// behaviours.json says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <set>

#include "behaviours.hpp"
#include "program_test.hpp"

namespace {

using namespace probe;

// "ＭＳ Ｐゴシック", the face of the form's font.
constexpr wchar_t formFace[] = L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF";

struct Extent {
    int height = 0;   // of a line
    int advance = 0;  // of one "O"
};

// `text` set in a font as the program asks for it, on this desktop.
Extent Measure(const wchar_t* face, int height, BYTE charset, BYTE pitchAndFamily, const wchar_t* text) {
    HDC screen = GetDC(nullptr);
    HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitchAndFamily, face);
    HGDIOBJ previous = SelectObject(screen, font);
    SIZE size{};
    GetTextExtentPoint32W(screen, text, static_cast<int>(wcslen(text)), &size);
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return {size.cy, size.cx};
}

int ScreenPixelsPerInch() {
    HDC screen = GetDC(nullptr);
    const int density = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return density;
}

POINT PositionOf(HWND view, int character) {
    const auto position = static_cast<DWORD>(SendMessageW(view, EM_POSFROMCHAR, character, 0));
    return {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
}

class Display : public ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartShowing(Launch{MURKLE_EXE}));
        ASSERT_TRUE(WaitFor([&] { return !TextOf(view).empty(); })) << "no frame";
    }
    void TearDown() override {
        if (form) PostMessageW(form, WM_CLOSE, 0, 0);
        if (program) {
            EXPECT_EQ(program->WaitForExit(), 0);
        }
    }
};

TEST_F(Display, TheViewIsRescaledToTheDisplaysDensityButNotTheClientArea) {
    const Behaviour& behaviour = Expected();
    const int size = behaviour.Number("size");
    const auto [width, height] = behaviour.Size("client");
    const int density = ScreenPixelsPerInch();
    if (const char* wanted = std::getenv("MURKLE_LOG_PIXELS")) {
        ASSERT_EQ(density, std::atoi(wanted)) << "the density the session was set up for";
    }
    // The form's font is stored for 96 pixels per inch at 12 pixels; "0" in
    // it, at this density, rescales the view's 19-pixel characters.
    const int zero = Measure(formFace, MulDiv(-12, density, 96), SHIFTJIS_CHARSET, DEFAULT_PITCH, L"0").height;
    const int characterHeight = MulDiv(size, zero, 12);
    const Extent expected = Measure(L"Consolas", -characterHeight, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, L"O");

    EXPECT_EQ(ClientOf(form).right, width);
    EXPECT_EQ(ClientOf(form).bottom, height);
    EXPECT_EQ(ClientOf(view).right, width);
    EXPECT_EQ(ClientOf(view).bottom, height);
    const int second = static_cast<int>(TextOf(view).find(L'\n')) + 1;  // the second line starts after CR LF
    const int pitch = PositionOf(view, second).y - PositionOf(view, 0).y;
    const int advance = PositionOf(view, 1).x - PositionOf(view, 0).x;
    // The line pitch and the glyphs' advance both follow the character height.
    EXPECT_EQ(pitch, expected.height) << "characters " << characterHeight << " pixels high";
    EXPECT_EQ(advance, expected.advance) << "characters " << characterHeight << " pixels high";
    if (density == 96) {
        EXPECT_EQ(characterHeight, size) << "this prefix's fonts measure as designed";
    }
    std::cout << density << " pixels per inch: \"0\" " << zero << " pixels high, the view's characters "
              << characterHeight << ", line pitch " << pitch << ", advance " << advance << "\n";
}

TEST_F(Display, TheViewsGlyphsAllHaveTheSameAdvance) {
    const Behaviour& expected = Expected();
    const int lines = expected.Number("lines"), columns = expected.Number("columns");
    const std::wstring text = TextOf(view);
    ASSERT_EQ(text.size(), static_cast<std::size_t>(lines * (columns + 2)));
    std::set<int> advances;
    std::set<wchar_t> glyphs;
    for (int line = 0; line < lines; ++line) {
        const int start = line * (columns + 2);  // the glyphs and CR LF
        for (int column = 0; column < columns; ++column) {
            advances.insert(PositionOf(view, start + column + 1).x - PositionOf(view, start + column).x);
            glyphs.insert(text[static_cast<std::size_t>(start + column)]);
        }
    }
    EXPECT_EQ(glyphs.size(), static_cast<std::size_t>(expected.Number("glyphs"))) << "the frame shows every glyph";
    ASSERT_EQ(advances.size(), 1u) << "glyphs of " << advances.size() << " widths, from " << *advances.begin() << " to "
                                   << *advances.rbegin() << " pixels";
    EXPECT_GT(*advances.begin(), 0);
}

[[maybe_unused]] const bool unchecked = RegisterUncheckedBehaviours<Display>("Display");

}  // namespace
