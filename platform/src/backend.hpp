// The seam between the portable component classes and the native desktop.
// Plain functions and plain data in the layer's own terms: nothing here names
// a type or a number of any desktop's, so the portable code builds anywhere,
// and each backend (win32/, gtk/, web/, fake/) maps these values onto its
// desktop. This file is a backend's whole contract: it implements every
// function declared here and nothing else (the types it fills in, Session
// and NativeWindow, are named in native.hpp). What backends share is in
// shared/, for them to use; the fault points of test builds are asked by the
// layer, above the seam.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "native.hpp"

namespace backend {

// A colour: red, green and blue, or one of the desktop's own, which the
// backend looks up (and which follows the desktop's theme).
struct Color {
    enum class System { None, WindowBackground, WindowText, ButtonFace };

    System system = System::None;
    std::uint8_t red = 0, green = 0, blue = 0;

    friend bool operator==(const Color&, const Color&) = default;
};

struct Font {
    // Fixed: whatever face the desktop puts in place of a missing one is
    // fixed-pitch too.
    enum class Pitch { Default, Fixed, Variable };
    // What `height` measures: the character alone (its em), or the whole
    // cell of a line, the space above the character included.
    enum class Measure { Character, Cell };
    // The script the text is in, which may steer the choice of a stand-in face.
    enum class Charset {
        Default,
        Western,
        Symbol,
        Oem,
        Japanese,
        Korean,
        ChineseSimplified,
        ChineseTraditional,
        Greek,
        Turkish,
        Hebrew,
        Arabic,
        Baltic,
        Cyrillic,
        Thai,
        CentralEuropean,
        Vietnamese,
    };

    std::string name;  // UTF-8
    int height = 0;    // pixels; 0: the desktop's default size
    Measure measure = Measure::Character;
    Charset charset = Charset::Default;
    Pitch pitch = Pitch::Default;
    bool bold = false, italic = false, underline = false, strikeOut = false;
};

struct Bounds {
    int left = 0, top = 0, width = 0, height = 0;
};

struct FormParams {
    std::string className;  // also the native window class
    std::string caption;
    int left = 0, top = 0;
    int clientWidth = 0, clientHeight = 0;
    Color color;
    bool sizeable = true;
    bool systemMenu = true, minimizeBox = true, maximizeBox = true;
};

struct EditParams {
    Bounds bounds;
    Color color;
    Color textColor;
    Font font;
    bool border = true;
    bool clientEdge = true;
    bool multiLine = true;
    bool wordWrap = true;
    bool horizontalScrollBar = false, verticalScrollBar = false;
    bool readOnly = false;
    bool wantReturns = true;
    bool wantTabs = false;
    int maxLength = 0;  // 0: the desktop's maximum
    std::string text;   // UTF-8, line breaks as SetEditText takes them
};

// The application's session with the desktop: its utility window (owner of
// the timers and the error boxes) and window classes. There is one at a
// time; `application` receives every exception that the backend's message
// handling catches, the close requests to the utility window and the end of
// the desktop's session, and `title` names the utility window. Destroying
// the session ends it.
SessionPtr StartSession(ApplicationEvents& application, const std::string& title);
// Ends the session StartSession made (its SessionPtr's deleter); null does nothing.
void DestroySession(Session* session) noexcept;
// The session StartSession made and DestroySession has not yet ended, or
// null. The layer holds its own; the helpers the backends share ask here
// (shared/guarded.hpp).
Session* CurrentSession() noexcept;

// The executable's file name without folder and extension, in UTF-8.
std::string ExecutableTitle();
// Takes the thread's next message and dispatches it; blocks while there is
// none. False when the message taken is the quit message.
bool HandleMessage();
// Posts the quit message, and ends any modal loop of the desktop's that would
// keep the thread from the application's loop.
void PostQuit();
// A modal error box with one OK button over all of the program's windows.
void ShowErrorBox(const std::string& text, const std::string& caption);

// The form description stored as resource `name`, found whatever the case
// of `name` (the layer asks by class name, a resource name is upper case);
// empty when there is none. It stays for the life of the process. The
// program carries its descriptions in its own file, read-only, listed once
// per desktop in src/: on Windows `murkle.rc` compiles them into the
// executable's resources (RCDATA); on Linux `murkle.gresource.xml` compiles
// them into it as GLib resources under /forms/; in the browser the build
// turns that same list into a table of the program's, linked into the .wasm
// (platform/src/shared/embed-resources.cmake).
std::string_view FindFormResource(const std::string& name);
// Height in pixels of `text` set in `font` on the screen.
int MeasureTextHeight(const Font& font, const std::string& text);
// The screen's density, in pixels per logical inch (vertically).
int ScreenPixelsPerInch();

// False when the system has no timer to give.
bool StartTimer(TimerEvents& timer, unsigned intervalMs);
void StopTimer(TimerEvents& timer) noexcept;

// Each returns the window hidden; it raises EOutOfResources if the desktop
// refuses to create it.
WindowPtr CreateFormWindow(const FormParams& params, WindowEvents& events);
WindowPtr CreateEditWindow(NativeWindow& parent, const EditParams& params, WindowEvents& events);
// Destroys a window that one of the two made (its WindowPtr's deleter),
// without telling its owner, who is letting go; null does nothing.
void DestroyNativeWindow(NativeWindow* window) noexcept;

void SetCaption(NativeWindow& window, const std::string& caption);
// Replaces the control's whole text. Each line feed, CR LF or lone CR in
// `text` is one line break, which the backend stores as its control does.
// False when the control does not take the text.
bool SetEditText(NativeWindow& window, const std::string& text);
// The control's text as the desktop's control holds it (with its line breaks).
std::string EditText(const NativeWindow& window);
// SetBounds and SetClientSize take effect at once: before either returns,
// ClientWidth and ClientHeight give the new size and the window's Resized
// has been called, since the layer fits the children in there and reads
// their sizes right after. A backend whose desktop settles sizes later says
// so here at once all the same, and reports later changes by Resized too.
void SetBounds(NativeWindow& window, const Bounds& bounds);
// Sizes the window so that its client area gets the given size.
void SetClientSize(NativeWindow& window, int width, int height);
int ClientWidth(const NativeWindow& window);
int ClientHeight(const NativeWindow& window);

// First showing of the main form: in the show state the process was started
// with, centred on the primary screen if asked.
void ShowMainForm(NativeWindow& window, bool centreOnScreen);
void ShowForm(NativeWindow& window, bool centreOnScreen);
void HideForm(NativeWindow& window);
void Focus(NativeWindow& window);
bool IsEnabled(const NativeWindow& window);

// For test builds, which make the desktop fail on purpose (shared/faults.hpp);
// the layer calls these around a timer's tick. Each does to our windows what
// another program could, and the owners hear of it as they would then.
// Destroys every text view's native window behind its form's back.
void DestroyViewsBehindTheirForms() noexcept;
// Another program destroys our top-level windows while the tick's frame is
// being drawn, before the program hears of it; where the desktop lets no
// other program do that, nothing.
void DestroyWindowsFromAnotherConnection() noexcept;

}  // namespace backend
