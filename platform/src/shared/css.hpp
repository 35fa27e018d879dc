// Fonts and colours in CSS, for the desktops that style their views with it
// (GTK's widgets, the page's elements). Each desktop chooses the families, the
// size and its own colours' names; the rest reads alike in both.
#pragma once

#include <string>
#include <string_view>

#include "backend.hpp"

namespace backend::css {

// `text` quoted as a CSS string; line breaks, which no name holds, dropped.
std::string String(std::string_view text);
// The declarations that set `font`: `families` is a font-family list, `size`
// a CSS length, or empty for the desktop's default size.
std::string FontDeclarations(const Font& font, const std::string& families, const std::string& size);
// A colour given by red, green and blue, as #rrggbb; a colour of the
// desktop's own is that desktop's to name.
std::string Rgb(const Color& color);

}  // namespace backend::css
