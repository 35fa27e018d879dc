#include "murkel1.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Spelled as bytes: '\\' against '/' and 'O' against '0' are easy to get wrong.
constexpr std::string_view kGlyphs = "\x2E\x3A\x5F\x20\x3B\x4F\x25\x2F\x5C\x3F";

constexpr std::size_t kLineLength = 33;  // 32 glyphs and a line feed
constexpr std::size_t kFrameLength = 20 * kLineLength;

TEST(NoiseGlyph, MapsTheDrawnValueModuloTen) {
    ASSERT_EQ(kGlyphs.size(), 10u);
    struct Case {
        int drawn;
        char glyph;
    };
    const Case cases[] = {
        {0, '.'},
        {1, ':'},
        {2, '_'},
        {3, ' '},
        {4, ';'},
        {5, '\x4F'},
        {6, '%'},
        {7, '/'},
        {8, '\x5C'},
        {9, '?'},
        {10, '.'},
        {123, ' '},
        {1000009, '?'},
        // 32767 under msvcrt, 2147483647 under glibc: both end in 7.
        {RAND_MAX, '/'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NoiseGlyph(c.drawn), c.glyph) << "drawn " << c.drawn;
    }
}

TEST(NoiseFrame, IsTwentyLinesOfThirtyTwoGlyphs) {
    std::srand(20240);
    bool sawLineEndingInSpace = false;
    for (int frameNumber = 0; frameNumber < 50; ++frameNumber) {
        const std::string frame = BuildNoiseFrame();
        ASSERT_EQ(frame.size(), kFrameLength);
        for (std::size_t i = 0; i < frame.size(); ++i) {
            if ((i + 1) % kLineLength == 0) {
                ASSERT_EQ(frame[i], '\n') << "frame " << frameNumber << ", offset " << i;
                sawLineEndingInSpace = sawLineEndingInSpace || frame[i - 1] == ' ';
            } else {
                ASSERT_NE(kGlyphs.find(frame[i]), std::string_view::npos)
                    << "frame " << frameNumber << ", offset " << i << ": byte "
                    << static_cast<int>(static_cast<unsigned char>(frame[i]));
            }
        }
    }
    // Trailing spaces are part of the picture; a line ending in one must keep
    // its full width. Make sure that case was actually met above.
    EXPECT_TRUE(sawLineEndingInSpace);
}

}  // namespace
