// What the terminal files of the backend share. Only this folder includes <curses.h>.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend.hpp"
#include "guarded.hpp"
#include "modal_loops.hpp"
#include "window_base.hpp"

namespace backend {

struct NativeWindow : WindowBase {
    NativeWindow* parent = nullptr;  // an edit control's form
    std::vector<NativeWindow*> children;

    // In the layer's pixels; the screen shows them as cells of the view's face.
    int left = 0, top = 0, clientWidth = 0, clientHeight = 0;

    // A form.
    std::string caption;
    Color color;
    bool systemMenu = true, minimizeBox = true, maximizeBox = true;
    bool shown = false;
    bool folded = false;  // minimised: only the caption row shows

    // An edit control: its text as lines of code points, and the cursor.
    Color textColor;
    bool readOnly = false, wantReturns = true, wantTabs = false;
    int maxLength = 0;
    std::vector<std::u32string> lines{std::u32string()};
    std::size_t row = 0, column = 0;
};

struct Timer {
    TimerEvents* events;
    std::chrono::milliseconds interval;
    std::chrono::steady_clock::time_point due;
};

struct ErrorBox {
    std::u32string caption, text;
    bool dismissed = false;
};

struct Session : ModalLoops<ErrorBox*> {
    ApplicationEvents* application = nullptr;
    std::vector<Timer> timers;
    std::vector<NativeWindow*> forms;    // every form, in the order made
    NativeWindow* mainWindow = nullptr;  // the first form shown, which the boxes stand over
    NativeWindow* focus = nullptr;       // the edit control typing goes to
    bool activatePending = false;        // a form was shown: tell it once the loop runs
    int interrupts = 0;                  // SIGINTs so far
    bool utf8 = false;                   // the locale's characters are UTF-8: box drawing, Japanese
    // The view's face as cells: a fixed-pitch face of 19 px sets its
    // characters in a cell of about 10 by 20 pixels.
    int cellWidth = 10, cellHeight = 20;
    // What the screen was last drawn in full of (screen.cpp): while it stays
    // so, a turn draws only the edit controls again.
    std::vector<std::uintptr_t> drawnScene;
};

// One turn of the loop: waits for a key, a signal or the next timer, and
// handles what came.
void Pump(Session& session);

// Draws the screen as it now is (ncurses writes only the cells that changed).
void Draw(Session& session);
// Where the window is on the screen, in cells; also where a click lands.
struct Layout {
    int left = 0, top = 0, width = 0, height = 0;  // the outer frame
    int clientColumns = 0, clientRows = 0;
};
Layout WindowLayout(const Session& session, const NativeWindow& form);
// Columns of the caption row's buttons, from the frame's left edge.
inline constexpr int buttonWidth = 3;  // "[_]"
int MinimiseButton(const Layout& layout);
int CloseButton(const Layout& layout);
// The top box's [ OK ]: its row and first column, and its width.
struct ButtonPlace {
    int row = -1, column = -1, width = 0;
};
ButtonPlace OkButton(const Session& session);

// What a key does to the focused edit control.
void TypeInto(NativeWindow& edit, wint_t key, bool isKeyCode);

// UTF-8 and code points; an invalid byte is U+FFFD.
std::u32string Decode(const std::string& text);
// The same into `out`, whose storage it reuses; whether all of it was UTF-8.
bool DecodeInto(std::string_view text, std::u32string& out);
std::string Encode(const std::u32string& text);
// Cells a code point takes: two for a wide one.
int CellsOf(char32_t c);

// Whether terminfo describes a terminal of that type.
bool KnownTerminal(const char* type);
// Whether the terminal takes colours as red, green and blue.
bool HasDirectColour();

}  // namespace backend
