// What the browser files of the backend share, and the page's side of it: the
// functions of dom.js, which alone touch the document. Only this folder
// includes it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "backend.hpp"
#include "guarded.hpp"
#include "modal_loops.hpp"
#include "window_base.hpp"

// Implemented in JavaScript (dom.js). Windows and boxes are named by numbers
// the page hands out; text crosses as UTF-8 with its length.
extern "C" {
// Waits, without blocking the page, until the page has a message for the
// program, and returns it: its kind (one of backend::MessageKind) and what it
// is for. The only call that suspends the program (Asyncify).
void murkle_take_message(int* kind, int* target);

int murkle_create_form(const char* caption, int captionLength, int left, int top, int width, int height,
                       const char* color, int colorLength, int buttons);
int murkle_create_edit(int parent, int left, int top, int width, int height, const char* style, int styleLength,
                       int flags, int maxLength);
void murkle_destroy(int window);
void murkle_set_caption(int window, const char* caption, int length);
void murkle_set_text(int window, const char* text, int length);
// The view's text, malloc'ed, NUL-terminated; the caller frees it.
char* murkle_text(int window);
// Where a form or control sits in its parent, and how large its client area is.
void murkle_place(int window, int left, int top);
void murkle_size(int window, int width, int height);
// What a form's frame (its border and caption bar) adds to its client area.
void murkle_frame(int form, int* width, int* height);
void murkle_show(int window, int centre);
void murkle_hide(int window);
void murkle_focus(int window);

int murkle_start_timer(int timer, int intervalMs);
void murkle_stop_timer(int timer);

int murkle_open_box(const char* text, int textLength, const char* caption, int captionLength);
void murkle_close_box(int box);

int murkle_measure_text_height(const char* style, int styleLength, const char* text, int textLength);
// Nonzero when the browser has a face of that family to draw with.
int murkle_face_installed(const char* family, int familyLength);
// The program's script's file name, malloc'ed, NUL-terminated; the caller frees it.
char* murkle_script_name();
}

namespace backend {

// What the page tells the program, in the order it happened.
enum class MessageKind {
    None = 0,
    Tick = 1,       // target: the timer
    Close = 2,      // target: the form whose close button was pressed
    BoxClosed = 3,  // target: the box dismissed (OK or Escape)
    Activated = 4,  // target: the form that was shown or restored
};

struct NativeWindow : WindowBase {
    int id = 0;  // the page's; 0 once its element is gone
    int clientWidth = 0, clientHeight = 0;
};

struct OpenBox {
    int id = 0;
    bool closed = false;
};

struct Session : ModalLoops<OpenBox*> {
    ApplicationEvents* application = nullptr;
    std::vector<TimerEvents*> timers;    // running
    std::vector<NativeWindow*> windows;  // every window of ours that has an element
};

// Takes the next message from the page, waiting for one if need be, and
// dispatches it. Both the application's loop and each box's loop run on it.
void DispatchNextMessage(Session& session);

// The CSS declarations that set `font` on an element, and a CSS colour (a
// colour of the desktop's own as the browser's system colour of that use).
std::string FontCss(const Font& font);
std::string ColorCss(const Color& color);

}  // namespace backend
