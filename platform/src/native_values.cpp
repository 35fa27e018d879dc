#include "native_values.hpp"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <limits>
#include <string_view>

namespace {

bool SameFace(std::string_view a, std::string_view b) {
    // Face names compare without regard to ASCII case, as the desktop's do.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Faces that are monospace wherever they exist. Asking for one of them as
// fixed-pitch changes nothing where it is installed, and where it is not,
// the desktop's stand-in keeps the columns instead of falling back to a
// proportional face. Faces not listed keep the desktop's default, so that a
// proportional face is never pushed onto a fixed-pitch one.
bool IsMonospaceFace(std::string_view face) {
    constexpr std::string_view faces[] = {
        "Consolas",      "Courier New",   "Courier",   "Lucida Console",
        "Cascadia Mono", "ＭＳ ゴシック", "ＭＳ 明朝",  // the Japanese fixed-pitch pair, not their "P" siblings
    };
    // std::any_of, not std::ranges::any_of: the browser's C++ library
    // (emscripten's libc++) has no ranges algorithms yet.
    return std::any_of(std::begin(faces), std::end(faces),
                       [face](std::string_view known) { return SameFace(face, known); });
}

backend::Font::Pitch NativePitch(const TFont& font) {
    switch (font.Pitch) {
    case fpFixed:
        return backend::Font::Pitch::Fixed;
    case fpVariable:
        return backend::Font::Pitch::Variable;
    case fpDefault:
        break;
    }
    return IsMonospaceFace(font.Name) ? backend::Font::Pitch::Fixed : backend::Font::Pitch::Default;
}

// The character sets of the form description's Font.Charset, by their
// stored codes; any other code is the default set.
backend::Font::Charset NativeCharset(TFontCharset charset) {
    using C = backend::Font::Charset;
    switch (charset) {
    case 0:
        return C::Western;
    case 2:
        return C::Symbol;
    case 128:
        return C::Japanese;
    case 129:
        return C::Korean;
    case 134:
        return C::ChineseSimplified;
    case 136:
        return C::ChineseTraditional;
    case 161:
        return C::Greek;
    case 162:
        return C::Turkish;
    case 163:
        return C::Vietnamese;
    case 177:
        return C::Hebrew;
    case 178:
        return C::Arabic;
    case 186:
        return C::Baltic;
    case 204:
        return C::Cyrillic;
    case 222:
        return C::Thai;
    case 238:
        return C::CentralEuropean;
    case 255:
        return C::Oem;
    default:
        return C::Default;
    }
}

}  // namespace

backend::Color NativeColor(TColor color) {
    using S = backend::Color::System;
    switch (color) {
    case clWindow:
        return {S::WindowBackground};
    case clWindowText:
        return {S::WindowText};
    case clBtnFace:
        return {S::ButtonFace};
    default:
        break;
    }
    return {S::None, static_cast<std::uint8_t>(color & 0xFF), static_cast<std::uint8_t>(color >> 8 & 0xFF),
            static_cast<std::uint8_t>(color >> 16 & 0xFF)};
}

bool IsKnownColor(TColor color) {
    return (color & clSystemColor) != clSystemColor || color == clWindow || color == clWindowText || color == clBtnFace;
}

backend::Font NativeFont(const TFont& font) {
    backend::Font native;
    native.name = font.Name;
    // A negative height counts the character alone, a positive one the whole
    // cell. The most negative int has no positive counterpart: the largest stands in.
    native.height = font.Height >= 0                                 ? font.Height
                    : font.Height == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max()
                                                                     : -font.Height;
    native.measure = font.Height < 0 ? backend::Font::Measure::Character : backend::Font::Measure::Cell;
    native.charset = NativeCharset(font.Charset);
    native.pitch = NativePitch(font);
    native.bold = font.Style & 1u << fsBold;
    native.italic = font.Style & 1u << fsItalic;
    native.underline = font.Style & 1u << fsUnderline;
    native.strikeOut = font.Style & 1u << fsStrikeOut;
    return native;
}
