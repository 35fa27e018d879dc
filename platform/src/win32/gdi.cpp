#include "win32.hpp"

#include <algorithm>
#include <iterator>

namespace backend {

COLORREF ToColorRef(const Color& color) {
    switch (color.system) {
    case Color::System::WindowBackground:
        return GetSysColor(COLOR_WINDOW);
    case Color::System::WindowText:
        return GetSysColor(COLOR_WINDOWTEXT);
    case Color::System::ButtonFace:
        return GetSysColor(COLOR_BTNFACE);
    case Color::System::None:
        break;
    }
    return RGB(color.red, color.green, color.blue);
}

namespace {

BYTE ToCharset(Font::Charset charset) {
    switch (charset) {
    case Font::Charset::Default:
        return DEFAULT_CHARSET;
    case Font::Charset::Western:
        return ANSI_CHARSET;
    case Font::Charset::Symbol:
        return SYMBOL_CHARSET;
    case Font::Charset::Oem:
        return OEM_CHARSET;
    case Font::Charset::Japanese:
        return SHIFTJIS_CHARSET;
    case Font::Charset::Korean:
        return HANGEUL_CHARSET;
    case Font::Charset::ChineseSimplified:
        return GB2312_CHARSET;
    case Font::Charset::ChineseTraditional:
        return CHINESEBIG5_CHARSET;
    case Font::Charset::Greek:
        return GREEK_CHARSET;
    case Font::Charset::Turkish:
        return TURKISH_CHARSET;
    case Font::Charset::Hebrew:
        return HEBREW_CHARSET;
    case Font::Charset::Arabic:
        return ARABIC_CHARSET;
    case Font::Charset::Baltic:
        return BALTIC_CHARSET;
    case Font::Charset::Cyrillic:
        return RUSSIAN_CHARSET;
    case Font::Charset::Thai:
        return THAI_CHARSET;
    case Font::Charset::CentralEuropean:
        return EASTEUROPE_CHARSET;
    case Font::Charset::Vietnamese:
        return VIETNAMESE_CHARSET;
    }
    return DEFAULT_CHARSET;
}

struct ScreenDcReleaser {
    void operator()(HDC dc) const noexcept { ReleaseDC(nullptr, dc); }
};
using ScreenDc = std::unique_ptr<std::remove_pointer_t<HDC>, ScreenDcReleaser>;

// True unless the face the desktop picked for `font` is proportional.
bool LandsOnFixedPitch(HFONT font) {
    const ScreenDc screen(GetDC(nullptr));
    if (!screen) return true;  // nothing to tell by: keep what was asked for
    const HGDIOBJ previous = SelectObject(screen.get(), font);
    TEXTMETRICW metrics{};
    const BOOL measured = GetTextMetricsW(screen.get(), &metrics);
    SelectObject(screen.get(), previous);
    // The bit is named for the opposite of what it means: set for a variable pitch.
    return !measured || !(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH);
}

struct FixedPitchSearch {
    std::wstring trueType, other;
};

int CALLBACK CollectFixedPitch(const LOGFONTW* family, const TEXTMETRICW*, DWORD type, LPARAM context) {
    auto& search = *reinterpret_cast<FixedPitchSearch*>(context);
    // "@" names the same family set vertically.
    if ((family->lfPitchAndFamily & 0x3) != FIXED_PITCH || family->lfFaceName[0] == L'@') return 1;
    try {
        if (type & TRUETYPE_FONTTYPE) {
            search.trueType = family->lfFaceName;
            return 0;
        }
        if (search.other.empty()) search.other = family->lfFaceName;
        return 1;
    } catch (...) {  // nothing may unwind through GDI
        return 0;
    }
}

// A fixed-pitch family the desktop has for the character set: the first
// TrueType one it lists, else the first other one; empty if there is none.
std::wstring FixedPitchFamily(BYTE charset) {
    FixedPitchSearch search;
    const ScreenDc screen(GetDC(nullptr));
    if (!screen) return {};
    LOGFONTW wanted{};
    wanted.lfCharSet = charset;
    EnumFontFamiliesExW(screen.get(), &wanted, CollectFixedPitch, reinterpret_cast<LPARAM>(&search), 0);
    return search.trueType.empty() ? search.other : search.trueType;
}

}  // namespace

FontPtr MakeFont(const Font& font) {
    LOGFONTW description{};
    // GDI's sign rule: negative for the character's height, positive for the cell's.
    description.lfHeight = font.measure == Font::Measure::Character ? -font.height : font.height;
    description.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    description.lfItalic = font.italic;
    description.lfUnderline = font.underline;
    description.lfStrikeOut = font.strikeOut;
    description.lfCharSet = ToCharset(font.charset);
    description.lfOutPrecision = OUT_DEFAULT_PRECIS;
    description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    description.lfQuality = DEFAULT_QUALITY;
    switch (font.pitch) {
    case Font::Pitch::Default:
        description.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
        break;
    case Font::Pitch::Fixed:
        description.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        break;
    case Font::Pitch::Variable:
        description.lfPitchAndFamily = VARIABLE_PITCH | FF_DONTCARE;
        break;
    }
    const std::wstring face = Widen(font.name).substr(0, LF_FACESIZE - 1);
    face.copy(description.lfFaceName, face.size());
    FontPtr made(CreateFontIndirectW(&description));
    if (!made || font.pitch != Font::Pitch::Fixed || LandsOnFixedPitch(made.get())) return made;

    // Windows' mapper weighs the pitch above the face name, so the named face
    // where it exists and a fixed-pitch stand-in where not. Wine's, in a
    // Japanese locale, puts a proportional face in place of a missing one
    // all the same: name a fixed-pitch family of the desktop's instead.
    const std::wstring family = FixedPitchFamily(description.lfCharSet).substr(0, LF_FACESIZE - 1);
    if (family.empty()) return made;
    std::fill(std::begin(description.lfFaceName), std::end(description.lfFaceName), L'\0');
    family.copy(description.lfFaceName, family.size());
    if (FontPtr fixed{CreateFontIndirectW(&description)}) return fixed;
    return made;
}

int MeasureTextHeight(const Font& font, const std::string& text) {
    const std::wstring wide = Widen(text);
    const FontPtr handle = MakeFont(font);
    const ScreenDc screen(GetDC(nullptr));
    if (!screen || !handle) return 0;
    const HGDIOBJ previous = SelectObject(screen.get(), handle.get());
    SIZE extent{};
    const BOOL measured = GetTextExtentPoint32W(screen.get(), wide.c_str(), static_cast<int>(wide.size()), &extent);
    SelectObject(screen.get(), previous);
    return measured ? extent.cy : 0;
}

int ScreenPixelsPerInch() {
    const ScreenDc screen(GetDC(nullptr));
    return screen ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
}

}  // namespace backend
