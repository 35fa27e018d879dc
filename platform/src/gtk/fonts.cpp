// Faces, sizes and colours on GTK, measuring text, and the screen's density.
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <memory>
#include <string_view>

#include "css.hpp"
#include "face_designs.hpp"
#include "gtk.hpp"

namespace backend {

namespace {

// fontconfig's objects, each with its owner. The sanitised tests cannot tell
// fontconfig's own lasting allocations from a lost one of ours, so none is
// ever left to a path that must remember to destroy it.
struct PatternDeleter {
    void operator()(FcPattern* pattern) const noexcept { FcPatternDestroy(pattern); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* objects) const noexcept { FcObjectSetDestroy(objects); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* fonts) const noexcept { FcFontSetDestroy(fonts); }
};

// The installed family of that name, as fontconfig spells it, or empty.
// Asked of fontconfig one name at a time: listing every family first costs
// more than the window takes to appear.
std::string Installed(std::string_view face) {
    if (face.empty()) return {};
    const std::string name(face);
    const std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    const std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    const std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
    std::string found;
    // A font may list several names for its family (梅Pゴシック beside Ume P Gothic).
    for (int i = 0; fonts && i < fonts->nfont && found.empty(); ++i) {
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
            if (SameFace(reinterpret_cast<const char*>(family), face)) {
                found = reinterpret_cast<const char*>(family);
                break;
            }
    }
    return found;
}

// Faces that form descriptions name, and free faces of near metrics to put
// in their place. fontconfig knows none of the Windows faces, and without
// these would set the Japanese ones in DejaVu Sans, whose "0" is so much
// taller that the form would rescale its controls.
struct StandIns {
    std::string_view face;
    std::string_view first, second;
};
constexpr StandIns standIns[] = {
    {"Consolas", "Inconsolata", ""},
    {"ＭＳ Ｐゴシック", "Ume P Gothic", "VL PGothic"},
    {"ＭＳ ゴシック", "Ume Gothic", "VL Gothic"},
    {"ＭＳ Ｐ明朝", "Ume P Mincho", ""},
    {"ＭＳ 明朝", "Ume Mincho", ""},
    {"Courier New", "Liberation Mono", ""},
    {"Arial", "Liberation Sans", ""},
    {"Times New Roman", "Liberation Serif", ""},
};

// The face itself or one of its stand-ins, as installed, or empty.
std::string InstalledFace(const Font& font) {
    if (std::string own = Installed(font.name); !own.empty()) return own;
    if (const StandIns* known = FaceEntry(standIns, font.name))
        for (std::string_view standIn : {known->first, known->second})
            if (std::string installed = Installed(standIn); !installed.empty()) return installed;
    return {};
}

template <class T, void (*Destroy)(T*)>
struct FcDeleter {
    void operator()(T* object) const noexcept { Destroy(object); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcDeleter<FcPattern, FcPatternDestroy>>;
using FcFontSetPtr = std::unique_ptr<FcFontSet, FcDeleter<FcFontSet, FcFontSetDestroy>>;

bool FixedPitch(FcPattern* font) {
    int spacing = FC_PROPORTIONAL;
    return FcPatternGetInteger(font, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_DUAL;
}

// An installed fixed-pitch family. fontconfig's "monospace" names a list of
// families it knows; where none of them is installed it falls back to its
// proportional default, though another fixed-pitch face may be there.
std::string FixedPitchFamily() {
    FcPatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>("monospace")));
    if (!pattern) return "monospace";
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const FcPatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (match && FixedPitch(match.get())) return "monospace";
    // Fixed-pitch first, then faces whose wide glyphs take two cells.
    for (const int spacing : {FC_MONO, FC_DUAL}) {
        const FcPatternPtr fixed(FcPatternCreate());
        FcPatternAddInteger(fixed.get(), FC_SPACING, spacing);
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        const FcFontSetPtr fonts(FcFontList(nullptr, fixed.get(), objects));
        FcObjectSetDestroy(objects);
        FcChar8* family = nullptr;
        if (fonts && fonts->nfont > 0 && FcPatternGetString(fonts->fonts[0], FC_FAMILY, 0, &family) == FcResultMatch)
            return reinterpret_cast<const char*>(family);
    }
    return "monospace";
}

// The installed family to set `font` in: its own face, a stand-in, or a
// generic family for its pitch.
std::string Family(const Font& font) {
    if (std::string installed = InstalledFace(font); !installed.empty()) return installed;
    return font.pitch == Font::Pitch::Fixed ? FixedPitchFamily() : "sans-serif";
}

struct ContextDeleter {
    void operator()(PangoContext* context) const noexcept { g_object_unref(context); }
};
using ContextPtr = std::unique_ptr<PangoContext, ContextDeleter>;

// A Pango context of the screen (its density, its font settings), without metric hinting.
ContextPtr ScreenContext() {
    ContextPtr context(gdk_pango_context_get());
    const FontOptionsPtr options = UnhintedMetrics();
    pango_cairo_context_set_font_options(context.get(), options.get());
    return context;
}

// The em size, in Pango units, that gives `font` a cell of font.height pixels.
int EmForCell(const Font& font, PangoFontDescription* description) {
    pango_font_description_set_absolute_size(description, font.height * PANGO_SCALE);
    const ContextPtr context = ScreenContext();
    PangoFontMetrics* metrics = pango_context_get_metrics(context.get(), description, nullptr);
    const int cell = pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics);
    pango_font_metrics_unref(metrics);
    if (cell <= 0) return font.height * PANGO_SCALE;
    return static_cast<int>(
        std::lround(static_cast<double>(font.height) * PANGO_SCALE * font.height * PANGO_SCALE / cell));
}

// The em size in pixels that the font is set in, or 0 for the desktop's default.
double EmPixels(const Font& font) {
    if (font.height <= 0) return 0;
    if (font.measure == Font::Measure::Character) return font.height;
    const FontDescriptionPtr description(pango_font_description_new());
    pango_font_description_set_family(description.get(), Family(font).c_str());
    return static_cast<double>(EmForCell(font, description.get())) / PANGO_SCALE;
}

}  // namespace

FontOptionsPtr UnhintedMetrics() {
    FontOptionsPtr options(cairo_font_options_create());
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    return options;
}

FontDescriptionPtr MakeFontDescription(const Font& font) {
    FontDescriptionPtr description(pango_font_description_new());
    pango_font_description_set_family(description.get(), Family(font).c_str());
    if (const double em = EmPixels(font); em > 0)
        pango_font_description_set_absolute_size(description.get(), em * PANGO_SCALE);
    pango_font_description_set_weight(description.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description.get(), font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
}

std::string FontCss(const Font& font) {
    std::string size;
    if (const double em = EmPixels(font); em > 0) {
        char digits[G_ASCII_DTOSTR_BUF_SIZE];
        size = std::string(g_ascii_dtostr(digits, sizeof digits, em)) + "px";
    }
    return css::FontDeclarations(font, css::String(Family(font)), size);
}

std::string ColorCss(const Color& color) {
    return color.system != Color::System::None ? std::string() : css::Rgb(color);
}

void AddStyle(GtkWidget* widget, const std::string& css) {
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), static_cast<gssize>(css.size()), nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);  // the style context keeps it
}

int MeasureTextHeight(const Font& font, const std::string& text) {
    // A face the desktop does not have, nor any stand-in of the same
    // metrics: what measures it is its own design, not whatever unrelated
    // face would be drawn in its place.
    if (const int designed = DesignedTextHeight(font, text); designed > 0 && InstalledFace(font).empty())
        return designed;
    const ContextPtr context = ScreenContext();
    PangoLayout* layout = pango_layout_new(context.get());
    const FontDescriptionPtr description = MakeFontDescription(font);
    pango_layout_set_font_description(layout, description.get());
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    return height;
}

bool SomeFaceShows(const std::string& text) {
    // Each character on its own: Pango takes every one from whichever face has it.
    for (const char* c = text.c_str(); *c; c = g_utf8_next_char(c)) {
        const gunichar character = g_utf8_get_char(c);
        if (g_unichar_isspace(character)) continue;
        const FcPatternPtr pattern(FcPatternCreate());
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, character);
        FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted);  // a copy
        FcCharSetDestroy(wanted);
        const std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
        const FcFontSetPtr fonts(FcFontList(nullptr, pattern.get(), objects.get()));
        if (!fonts || fonts->nfont == 0) return false;
    }
    return true;
}

int ScreenPixelsPerInch() {
    // Xft.dpi where it is set, as GTK sets its text by it; 96 where not.
    const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    return resolution > 0 ? static_cast<int>(std::lround(resolution)) : 96;
}

}  // namespace backend
