// Faces, sizes and colours as CSS, measuring text, and the screen's density.
#include <string_view>

#include "css.hpp"
#include "face_designs.hpp"
#include "web.hpp"

namespace backend {

namespace {

// Faces that form descriptions name, and faces of near metrics for the
// browser to take in their place where the machine lacks them, then the
// generic family of the face's kind. The browser picks the first it has.
struct StandIns {
    std::string_view face;
    std::string_view first, second, third;
    std::string_view generic;
};
constexpr StandIns standIns[] = {
    {"Consolas", "Inconsolata", "DejaVu Sans Mono", "", "monospace"},
    {"ＭＳ Ｐゴシック", "MS PGothic", "Ume P Gothic", "VL PGothic", "sans-serif"},
    {"ＭＳ ゴシック", "MS Gothic", "Ume Gothic", "VL Gothic", "monospace"},
    {"ＭＳ Ｐ明朝", "MS PMincho", "Ume P Mincho", "", "serif"},
    {"ＭＳ 明朝", "MS Mincho", "Ume Mincho", "", "serif"},
    {"Courier New", "Liberation Mono", "", "", "monospace"},
    {"Arial", "Liberation Sans", "", "", "sans-serif"},
    {"Times New Roman", "Liberation Serif", "", "", "serif"},
};

bool Installed(std::string_view face) {
    return !face.empty() && murkle_face_installed(face.data(), static_cast<int>(face.size())) != 0;
}

// Whether the browser has the face itself or one of its stand-ins.
bool HasFaceOrStandIn(const Font& font) {
    if (Installed(font.name)) return true;
    if (const StandIns* known = FaceEntry(standIns, font.name))
        for (std::string_view standIn : {known->first, known->second, known->third})
            if (Installed(standIn)) return true;
    return false;
}

// The font-family list for `font`: its own face, its stand-ins, a generic family.
std::string Families(const Font& font) {
    std::string families;
    const auto add = [&](std::string_view family, bool generic) {
        if (family.empty()) return;
        if (!families.empty()) families += ", ";
        families += generic ? std::string(family) : css::String(family);
    };
    add(font.name, false);
    std::string_view generic = font.pitch == Font::Pitch::Fixed ? "monospace" : "sans-serif";
    if (const StandIns* known = FaceEntry(standIns, font.name)) {
        for (std::string_view standIn : {known->first, known->second, known->third}) add(standIn, false);
        if (font.pitch != Font::Pitch::Variable) generic = known->generic;
    }
    add(generic, true);
    return families;
}

// The character's height in CSS pixels, or 0 for the browser's default size.
// A page has no cell measure: a cell's height is taken as the em, which the
// line height then matches.
int EmPixels(const Font& font) { return font.height > 0 ? font.height : 0; }

// `font` as the CSS font shorthand, for measuring.
std::string Shorthand(const Font& font) {
    std::string css;
    if (font.italic) css += "italic ";
    if (font.bold) css += "bold ";
    const int em = EmPixels(font);
    css += std::to_string(em > 0 ? em : 16) + "px " + Families(font);
    return css;
}

}  // namespace

std::string FontCss(const Font& font) {
    const int em = EmPixels(font);
    std::string declarations = css::FontDeclarations(font, Families(font), em > 0 ? std::to_string(em) + "px" : "");
    // The line height pinned to the character's: a face's own leading would
    // show fewer lines than the desktops do.
    if (em > 0) declarations += "line-height:" + std::to_string(em) + "px;";
    return declarations;
}

std::string ColorCss(const Color& color) {
    switch (color.system) {
    case Color::System::WindowBackground:
        return "Field";
    case Color::System::WindowText:
        return "FieldText";
    case Color::System::ButtonFace:
        return "ButtonFace";
    case Color::System::None:
        break;
    }
    return css::Rgb(color);
}

int MeasureTextHeight(const Font& font, const std::string& text) {
    // A face the browser does not have, nor any stand-in of the same
    // metrics: what measures it is its own design, not whatever unrelated
    // face would be drawn in its place.
    if (const int designed = DesignedTextHeight(font, text); designed > 0 && !HasFaceOrStandIn(font)) return designed;
    const std::string shorthand = Shorthand(font);
    return murkle_measure_text_height(shorthand.data(), static_cast<int>(shorthand.size()), text.data(),
                                      static_cast<int>(text.size()));
}

int ScreenPixelsPerInch() {
    // CSS pixels are 96 to the inch by definition; the browser itself maps
    // them onto the screen's density (devicePixelRatio), as it does for
    // every page.
    return 96;
}

}  // namespace backend
