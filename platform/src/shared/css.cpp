#include "css.hpp"

#include <cstdint>

namespace backend::css {

std::string String(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == '\f') continue;
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

std::string FontDeclarations(const Font& font, const std::string& families, const std::string& size) {
    std::string declarations = "font-family:" + families + ";";
    if (!size.empty()) declarations += "font-size:" + size + ";";
    declarations += font.bold ? "font-weight:bold;" : "font-weight:normal;";
    declarations += font.italic ? "font-style:italic;" : "font-style:normal;";
    if (font.underline || font.strikeOut)
        declarations += std::string("text-decoration-line:") + (font.underline ? " underline" : "") +
                        (font.strikeOut ? " line-through" : "") + ";";
    return declarations;
}

std::string Rgb(const Color& color) {
    // By hand: the C library's formatting would bring its floating-point
    // printing into the page.
    constexpr char digits[] = "0123456789abcdef";
    std::string rgb = "#";
    for (const std::uint8_t part : {color.red, color.green, color.blue}) {
        rgb += digits[part >> 4];
        rgb += digits[part & 0xf];
    }
    return rgb;
}

}  // namespace backend::css
