// What the GTK 3 files of the backend share. Only this folder includes <gtk/gtk.h>.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend.hpp"
#include "guarded.hpp"
#include "modal_loops.hpp"
#include "window_base.hpp"

namespace backend {

struct NativeWindow : WindowBase {
    // A form: its GtkWindow, and the GtkLayout its controls sit on, which is
    // the client area. An edit control: the scrolled window that frames it,
    // and the text view itself.
    GtkWidget* outer = nullptr;
    GtkWidget* inner = nullptr;
    int clientWidth = 0, clientHeight = 0;  // as the layer last set them, or the desktop gave
    bool centrePending = false;             // the form waits for its frame to be centred once
    // A form whose border the user may not drag, yet may maximise: its size
    // is held by the window manager's Motif functions rather than by size
    // hints (which would forbid maximising too), and set back here should a
    // window manager change it other than by maximising.
    bool fixedBorder = false;
    int fixedWidth = 0, fixedHeight = 0;
    guint restoreSource = 0;
    guint resizedSource = 0;  // the client area's new size, to be reported
    bool wantReturns = true;
    int maxLength = 0;
    bool settingText = false;  // the program, not the user, is replacing the text
};

struct Session : ModalLoops<GtkWidget*> {
    ApplicationEvents* application = nullptr;
    std::vector<std::pair<TimerEvents*, GSource*>> timers;  // running
    std::vector<guint> signalSources;
    GtkWidget* mainWindow = nullptr;  // the first form shown, which the boxes stand over
    int interrupts = 0;               // SIGINTs so far
};

// Answers --help and --version on standard output and ends the program
// there, with its status; with neither, returns and the program runs.
void AnswerCommandLine(const std::string& title);
// Opens the display (or says on standard error which could not be opened,
// and ends the program with a failure), and has a lost connection to it end
// the program the same way. `title` starts each such line.
void OpenDisplay(const std::string& title);
// Writes `line` to standard error, after the program's name, as the lines
// about the display are.
void SayOnStandardError(const std::string& line);
// Whether the display is X11's, where a window manager frames our windows
// and reads their Motif functions; elsewhere (Wayland) GTK draws the frames.
bool IsX11();
// Whether the window manager lists `action` (an _NET_WM_ACTION_ atom) among
// those it allows on `window`; nothing while it has listed none yet.
std::optional<bool> WindowManagerAllows(GdkWindow* window, const char* action);
// A window of ours that another program destroys is destroyed in turn, as
// if by the program, rather than left to GDK, which warns and fails.
void WatchForDestructionByOthers(GtkWidget* toplevel);

// Font descriptions as Pango needs them, and the options that keep its line
// heights nearest to the desktop's cell heights elsewhere: no metric hinting.
struct FontDescriptionDeleter {
    void operator()(PangoFontDescription* description) const noexcept { pango_font_description_free(description); }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionDeleter>;

struct FontOptionsDeleter {
    void operator()(cairo_font_options_t* options) const noexcept { cairo_font_options_destroy(options); }
};
using FontOptionsPtr = std::unique_ptr<cairo_font_options_t, FontOptionsDeleter>;

FontOptionsPtr UnhintedMetrics();
FontDescriptionPtr MakeFontDescription(const Font& font);
// The CSS declarations that set `font` on a widget.
std::string FontCss(const Font& font);
// A CSS colour, or empty for a colour of the desktop's own (the theme's).
std::string ColorCss(const Color& color);
// Whether the installed faces have a glyph for every character of `text`.
bool SomeFaceShows(const std::string& text);
// Gives `widget` a style of its own, over the theme's.
void AddStyle(GtkWidget* widget, const std::string& css);

}  // namespace backend
