#include "native_font.hpp"

#include <cctype>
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
        "Consolas", "Courier New", "Courier", "Lucida Console", "Cascadia Mono",
        "ＭＳ ゴシック", "ＭＳ 明朝",  // the Japanese fixed-pitch pair, not their "P" siblings
    };
    for (std::string_view known : faces)
        if (SameFace(face, known)) return true;
    return false;
}

backend::Font::Pitch NativePitch(const TFont& font) {
    switch (font.Pitch) {
        case fpFixed: return backend::Font::Pitch::Fixed;
        case fpVariable: return backend::Font::Pitch::Variable;
        case fpDefault: break;
    }
    return IsMonospaceFace(font.Name) ? backend::Font::Pitch::Fixed : backend::Font::Pitch::Default;
}

}  // namespace

backend::Font NativeFont(const TFont& font) {
    backend::Font native;
    native.name = font.Name;
    native.height = font.Height;
    native.charset = font.Charset;
    native.pitch = NativePitch(font);
    native.bold = font.Style & 1u << fsBold;
    native.italic = font.Style & 1u << fsItalic;
    native.underline = font.Style & 1u << fsUnderline;
    native.strikeOut = font.Style & 1u << fsStrikeOut;
    return native;
}
