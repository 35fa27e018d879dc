#pragma once

#include <string>

// One frame of the noise the main window shows: 20 lines of 32 glyphs, each
// line ending in a line feed. Every glyph costs exactly one rand() call, taken
// in reading order, so a frame is a pure function of the C library's
// generator state.
std::string BuildNoiseFrame();

// The glyph a value drawn from rand() stands for. `drawn` is what rand()
// returned, so it is never negative.
char NoiseGlyph(int drawn);
