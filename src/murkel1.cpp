/*
 * Fills a memo with random characters each time a timer fires. The constructor publishes both
 * fields and the tick handler to TForm by name, which is how the form description finds them. Each
 * tick then builds a whole new frame and replaces the memo's text with it.
 */
#include "murkel1.h"

#include <cstddef>
#include <cstdlib>

namespace {

constexpr char kGlyphs[] = {'.', ':', '_', ' ', ';', 'O', '%', '/', '\\', '?'};
constexpr int kGlyphCount = static_cast<int>(sizeof kGlyphs);
static_assert(kGlyphCount == 10, "the drawn value is used modulo ten");

constexpr std::size_t kLines = 20;
constexpr std::size_t kGlyphsPerLine = 32;
// The extra place per line holds its line feed: 20 * 33 = 660 characters.
constexpr std::size_t kFrameLength = kLines * (kGlyphsPerLine + 1);

}  // namespace

// A drawn 27 gives 27 % 10 = 7, the slash.
char NoiseGlyph(int drawn) { return kGlyphs[drawn % kGlyphCount]; }

std::string BuildNoiseFrame() {
    // Allocated once at its final size with every line feed already in place;
    // the loop only fills in the glyphs.
    std::string frame(kFrameLength, '\n');
    std::size_t at = 0;
    for (std::size_t line = 0; line < kLines; ++line) {
        for (std::size_t column = 0; column < kGlyphsPerLine; ++column) {
            frame[at++] = NoiseGlyph(std::rand());
        }
        ++at;  // past the line feed
    }
    return frame;
}

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* Owner)
    : TForm(Owner, "TForm1",
            TPublished()
                .Field("Memo1", Memo1)
                .Field("Timer1", Timer1)
                .Method("Timer1Timer", this, &TForm1::Timer1Timer)) {
    SetClientWidth(320);
    SetClientHeight(240);
}

TForm1::~TForm1() = default;

void TForm1::Timer1Timer(TObject*) { Memo1->Lines->SetText(BuildNoiseFrame()); }
