// How tall the faces that form descriptions name are by their own design,
// for a desktop that has neither the face nor a stand-in of its metrics.
// Measured by whatever unrelated face the desktop draws in its place, a
// form would rescale its controls by that face's proportions (DejaVu Sans
// in place of ＭＳ Ｐゴシック: 14 pixels for 12, and the view a size larger);
// measured by its design, the form keeps its proportions on every desktop.
#pragma once

#include <cstddef>
#include <string_view>

#include "backend.hpp"
#include "line_feeds.hpp"

namespace backend {

// A face's cell (ascent and descent, as the desktop the faces come from
// measures a line) per em.
struct FaceDesign {
    std::string_view face;
    double cell;
};
inline constexpr FaceDesign faceDesigns[] = {
    {"ＭＳ Ｐゴシック", 1.0},
    {"ＭＳ ゴシック", 1.0},
    {"ＭＳ Ｐ明朝", 1.0},
    {"ＭＳ 明朝", 1.0},
    {"Courier New", 2320.0 / 2048},
    {"Arial", 2288.0 / 2048},
    {"Times New Roman", 2268.0 / 2048},
};

// Whether two names name the same face: as the desktop the faces come from
// compares them, ASCII letters in either case.
inline bool SameFace(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The entry of `table` (of entries that each name their `face`) for `face`,
// or null.
template <class Entry, std::size_t size>
const Entry* FaceEntry(const Entry (&table)[size], std::string_view face) {
    for (const Entry& entry : table)
        if (SameFace(entry.face, face)) return &entry;
    return nullptr;
}

// The height in pixels of `text`, its lines (each line break of any form
// one), in `font` as its face is designed; 0 where its design is not known
// here or the font has the desktop's default size.
inline int DesignedTextHeight(const Font& font, std::string_view text) {
    if (font.height <= 0) return 0;
    const FaceDesign* design = FaceEntry(faceDesigns, font.name);
    if (!design) return 0;
    const double cell = font.measure == Font::Measure::Cell ? font.height : font.height * design->cell;
    // Half up, as lround does for a height (always above zero), without the
    // maths library: the terminal's program needs nothing else of it.
    const int whole = static_cast<int>(cell);
    return LineCount(text) * (cell - whole >= 0.5 ? whole + 1 : whole);
}

}  // namespace backend
