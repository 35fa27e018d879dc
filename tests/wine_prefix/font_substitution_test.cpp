#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

struct DcDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;

// What GDI actually selected for a requested face. GetTextFace would only
// echo the requested name back; the outline metrics name the font file's family.
struct ResolvedFont {
    std::wstring family;
    bool hasAllGlyphsOf = false;
};

ResolvedFont Resolve(const std::wstring& face, BYTE charset, const std::wstring& sample) {
    const MemoryDc dc(CreateCompatibleDC(nullptr));
    const Font font(CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str()));
    if (!dc || !font) return {};
    const HGDIOBJ previous = SelectObject(dc.get(), font.get());

    ResolvedFont resolved;
    const UINT size = GetOutlineTextMetricsW(dc.get(), 0, nullptr);
    if (size > 0) {
        std::vector<char> buffer(size);
        auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
        if (GetOutlineTextMetricsW(dc.get(), size, metrics) > 0) {
            const auto offset = reinterpret_cast<std::size_t>(metrics->otmpFamilyName);
            resolved.family = reinterpret_cast<const wchar_t*>(buffer.data() + offset);
        }
    }
    std::vector<WORD> glyphs(sample.size());
    if (GetGlyphIndicesW(dc.get(), sample.c_str(), static_cast<int>(sample.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR) {
        resolved.hasAllGlyphsOf = true;
        for (WORD glyph : glyphs) resolved.hasAllGlyphsOf = resolved.hasAllGlyphsOf && glyph != 0xFFFF;
    }
    SelectObject(dc.get(), previous);
    return resolved;
}

struct FamilySearch {
    std::set<std::wstring> names;
    bool failed = false;
};

int CALLBACK CollectFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM context) {
    auto& found = *reinterpret_cast<FamilySearch*>(context);
    try {
        found.names.insert(font->lfFaceName);
        return 1;
    } catch (...) {  // nothing may unwind through GDI
        found.failed = true;
        return 0;
    }
}

// The names the desktop knows an installed family by: the one asked for, and
// the one it reports for the font of that name, such as the Japanese name of
// a Japanese font under a Japanese locale. Empty if the family is not
// installed.
std::set<std::wstring> NamesOf(const std::wstring& family) {
    FamilySearch found;
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    family.substr(0, LF_FACESIZE - 1).copy(wanted.lfFaceName, LF_FACESIZE - 1);
    const MemoryDc dc(CreateCompatibleDC(nullptr));
    EnumFontFamiliesExW(dc.get(), &wanted, CollectFamily, reinterpret_cast<LPARAM>(&found), 0);
    if (found.failed || found.names.empty()) return {};
    found.names.insert(family);
    found.names.insert(Resolve(family, DEFAULT_CHARSET, L"").family);
    return found.names;
}

std::wstring Joined(const std::set<std::wstring>& names) {
    std::wstring joined;
    for (const std::wstring& name : names) joined += (joined.empty() ? L"" : L", ") + name;
    return joined;
}

TEST(WinePrefix, SubstitutesFacesWithFontsThatHaveTheGlyphs) {
    // "ＭＳ Ｐゴシック", the Japanese face of the form font.
    const std::wstring japaneseFace = L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF";
    struct Case {
        const char* label;
        std::wstring face;
        BYTE charset;
        std::wstring expectedFamily;
        std::wstring sample;
    };
    const Case cases[] = {
        {"Consolas", L"Consolas", DEFAULT_CHARSET, L"Inconsolata", L"O0\\/?%"},
        {"Japanese form face", japaneseFace, SHIFTJIS_CHARSET, L"Ume P Gothic", japaneseFace},
        // Wine draws the caption buttons of window frames with it.
        {"Marlett", L"Marlett", SYMBOL_CHARSET, L"Marlett", L"012r"},
    };
    for (const Case& c : cases) {
        const ResolvedFont resolved = Resolve(c.face, c.charset, c.sample);
        const std::set<std::wstring> names = NamesOf(c.expectedFamily);
        EXPECT_FALSE(names.empty()) << c.label << ": the font is not installed";
        EXPECT_TRUE(names.count(resolved.family))
            << c.label << ": " << testing::PrintToString(resolved.family) << " is none of "
            << testing::PrintToString(Joined(names)) << " (is the prefix set up by scripts/wine-session.sh?)";
        EXPECT_TRUE(resolved.hasAllGlyphsOf) << c.label;
    }
}

}  // namespace
