// Keep this executable to this one test: it needs a process in which nothing
// has called rand() yet. An unseeded generator behaves as after srand(1).

#include "murkel1.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string WithoutLineFeeds(const std::string& frame) {
    std::string glyphs;
    for (char c : frame) {
        if (c != '\n') glyphs.push_back(c);
    }
    return glyphs;
}

std::string GlyphsOfNextDraws(int count) {
    std::string glyphs;
    for (int i = 0; i < count; ++i) glyphs.push_back(NoiseGlyph(std::rand()));
    return glyphs;
}

TEST(NoiseFrameSequence, FramesOfAFreshProcessUseEachDrawOnceInOrder) {
    const std::string first = BuildNoiseFrame();
    const std::string second = BuildNoiseFrame();

    std::srand(1);
    EXPECT_EQ(WithoutLineFeeds(first), GlyphsOfNextDraws(640)) << "draws 1 to 640";
    EXPECT_EQ(WithoutLineFeeds(second), GlyphsOfNextDraws(640)) << "draws 641 to 1280";
}

}  // namespace
