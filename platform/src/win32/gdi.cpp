#include "win32.hpp"

namespace backend {

COLORREF ToColorRef(std::uint32_t color) {
    if ((color & 0xFF000000u) == 0xFF000000u) return GetSysColor(static_cast<int>(color & 0xFF));
    return static_cast<COLORREF>(color & 0x00FFFFFFu);
}

FontPtr MakeFont(const Font& font) {
    LOGFONTW description{};
    description.lfHeight = font.height;
    description.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    description.lfItalic = font.italic;
    description.lfUnderline = font.underline;
    description.lfStrikeOut = font.strikeOut;
    description.lfCharSet = static_cast<BYTE>(font.charset);
    description.lfOutPrecision = OUT_DEFAULT_PRECIS;
    description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    description.lfQuality = DEFAULT_QUALITY;
    switch (font.pitch) {
        case Font::Pitch::Default: description.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE; break;
        // The mapper weighs the pitch above the face name: a fixed request
        // never lands on a proportional stand-in.
        case Font::Pitch::Fixed: description.lfPitchAndFamily = FIXED_PITCH | FF_MODERN; break;
        case Font::Pitch::Variable: description.lfPitchAndFamily = VARIABLE_PITCH | FF_DONTCARE; break;
    }
    const std::wstring face = Widen(font.name).substr(0, LF_FACESIZE - 1);
    face.copy(description.lfFaceName, face.size());
    return FontPtr(CreateFontIndirectW(&description));
}

namespace {

struct ScreenDcReleaser {
    void operator()(HDC dc) const noexcept { ReleaseDC(nullptr, dc); }
};
using ScreenDc = std::unique_ptr<std::remove_pointer_t<HDC>, ScreenDcReleaser>;

}  // namespace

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
