/*
 * Plays the desktop in memory: the backend functions work on one shared State, which a test can
 * fill in and inspect. Windows are plain objects listed in State::windows from their creation
 * until they are destroyed or lost, while their owners hold them through WindowPtr. Timers follow
 * no clock: StartTimer registers them and Tick fires them. What a callback throws during Tick or a
 * view's loss goes to the ApplicationEvents given to StartSession.
 */
#include "fake_desktop.hpp"

#include <algorithm>
#include <limits>

#include "line_feeds.hpp"
#include "resource_name.hpp"

namespace backend {
struct Session {};
}  // namespace backend

namespace fake_desktop {

// Built on first use, so code that runs during static initialisation in another file finds a live
// State.
State& Desktop() {
    static State state;
    return state;
}

// Deletes no window, since the list holds plain pointers. The current session is kept outside
// State and survives.
void Reset() { Desktop() = State{}; }

void Tick() {
    // Copy first: a tick may stop or start timers.
    const auto timers = Desktop().timers;
    for (const auto& [timer, interval] : timers) {
        // Asks the live map, because a handler earlier in this pass may have stopped this timer
        // and destroyed its object. A timer first started during the pass waits for the next Tick.
        if (!Desktop().timers.count(timer)) continue;
        try {
            timer->Fired();
        } catch (...) {
            // A failing handler does not keep the remaining timers from firing. With no receiver
            // registered the exception is dropped.
            if (Desktop().failures) Desktop().failures->Failed(std::current_exception());
        }
    }
}

}  // namespace fake_desktop

namespace backend {

using fake_desktop::Desktop;

namespace {

Session* current = nullptr;

// What the stand-in's frame adds around a form's client area.
constexpr int formFrameWidth = 8, formFrameHeight = 30;

// The outer size of a window around a client area of any size the layer may
// ask for; a desktop never has a window wider than an int.
int WithFrame(int client, int frame) {
    // The sum is made in long long, where it cannot overflow: 2147483647 plus 8 is capped at
    // 2147483647.
    return static_cast<int>(
        std::min<long long>(std::numeric_limits<int>::max(), static_cast<long long>(client) + frame));
}

}  // namespace

void DestroySession(Session* session) noexcept {
    // Destroying an older session leaves a newer current one in place.
    if (current == session) current = nullptr;
    delete session;
}

Session* CurrentSession() noexcept { return current; }

SessionPtr StartSession(ApplicationEvents& failures, const std::string&) {
    Desktop().failures = &failures;
    SessionPtr session(new Session);
    current = session.get();
    return session;
}

std::string ExecutableTitle() { return "unit"; }
// There is no queue to wait on, so a loop that runs until false, such as TApplication::Run, ends
// at once.
bool HandleMessage() { return false; }
void PostQuit() { Desktop().quitPosted = true; }
void ShowErrorBox(const std::string& text, const std::string&) { Desktop().errorBoxes.push_back(text); }

// The view points into the stored string, so it is valid only while that resource stays in State.
// An unknown name gives an empty view.
std::string_view FindFormResource(const std::string& name) {
    const auto found = Desktop().resources.find(ResourceName(name));
    return found == Desktop().resources.end() ? std::string_view() : std::string_view(found->second);
}

int MeasureTextHeight(const Font& font, const std::string&) {
    Desktop().measured.push_back(font);
    return Desktop().zeroHeight;
}

int ScreenPixelsPerInch() { return Desktop().pixelsPerInch; }

bool StartTimer(TimerEvents& timer, unsigned intervalMs) {
    if (Desktop().refuseTimers) return false;
    // Starting a timer that is already listed replaces its interval and adds no second entry.
    Desktop().timers[&timer] = intervalMs;
    return true;
}

void StopTimer(TimerEvents& timer) noexcept { Desktop().timers.erase(&timer); }

void DestroyNativeWindow(NativeWindow* window) noexcept {
    auto& windows = Desktop().windows;
    // Finds nothing to erase when the window has already left the list, as a lost view has.
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
    delete window;
}

WindowPtr CreateFormWindow(const FormParams& params, WindowEvents& events) {
    WindowPtr window = NewWindow(NativeWindow::Kind::Form, events);
    window->form = params;
    // The parameters give the client area and the frame is added around it: 300 by 200 becomes 308
    // by 230 outside.
    window->bounds = {params.left, params.top, WithFrame(params.clientWidth, formFrameWidth),
                      WithFrame(params.clientHeight, formFrameHeight)};
    window->clientWidth = params.clientWidth;
    window->clientHeight = params.clientHeight;
    Desktop().windows.push_back(window.get());
    return window;
}

WindowPtr CreateEditWindow(NativeWindow& parent, const EditParams& params, WindowEvents& events) {
    WindowPtr window = NewWindow(NativeWindow::Kind::Edit, events);
    window->parent = &parent;
    window->edit = params;
    // Converted here and in SetEditText alike, so EditText gives the same form whichever way the
    // text came in.
    window->edit.text = WithLineFeeds(params.text);
    window->bounds = params.bounds;
    window->clientWidth = params.bounds.width;
    window->clientHeight = params.bounds.height;
    Desktop().windows.push_back(window.get());
    return window;
}

void SetCaption(NativeWindow& window, const std::string& caption) { window.form.caption = caption; }

bool SetEditText(NativeWindow& window, const std::string& text) {
    if (Desktop().refuseText) return false;
    window.edit.text = WithLineFeeds(text);
    return true;
}

std::string EditText(const NativeWindow& window) { return window.edit.text; }

void SetBounds(NativeWindow& window, const Bounds& bounds) {
    window.bounds = bounds;
    const bool form = window.kind == NativeWindow::Kind::Form;
    // Bounds are outer sizes, so a form's client area is what the frame leaves, but not below
    // zero: a width of 5 gives max(0, 5 - 8) = 0.
    window.clientWidth = std::max(0, bounds.width - (form ? formFrameWidth : 0));
    window.clientHeight = std::max(0, bounds.height - (form ? formFrameHeight : 0));
    // The owner is told last, when bounds and client size agree, since it may read them back.
    if (window.events) window.events->Resized();
}

// The window keeps its place; its outer size follows.
void SetClientSize(NativeWindow& window, int width, int height) {
    const bool form = window.kind == NativeWindow::Kind::Form;
    window.bounds.width = form ? WithFrame(width, formFrameWidth) : width;
    window.bounds.height = form ? WithFrame(height, formFrameHeight) : height;
    window.clientWidth = width;
    window.clientHeight = height;
    if (window.events) window.events->Resized();
}

int ClientWidth(const NativeWindow& window) { return window.clientWidth; }
int ClientHeight(const NativeWindow& window) { return window.clientHeight; }

void ShowMainForm(NativeWindow& window, bool centreOnScreen) { ShowForm(window, centreOnScreen); }

void ShowForm(NativeWindow& window, bool centreOnScreen) {
    window.visible = true;
    // A later call without centring does not clear the flag.
    window.centred = window.centred || centreOnScreen;
}

void HideForm(NativeWindow& window) { window.visible = false; }

void Focus(NativeWindow& window) {
    for (NativeWindow* other : Desktop().windows) other->focused = false;
    window.focused = true;
}

bool IsEnabled(const NativeWindow& window) { return window.enabled; }

// Each view is forgotten, and its owner told, as a desktop's would be.
void DestroyViewsBehindTheirForms() noexcept {
    for (;;) {
        // The search starts over after each loss, because WindowLost may create or destroy windows
        // and so invalidate an iterator.
        auto& windows = Desktop().windows;
        const auto view = std::find_if(windows.begin(), windows.end(), [](const NativeWindow* window) {
            return window->kind == NativeWindow::Kind::Edit;
        });
        if (view == windows.end()) return;
        WindowEvents* owner = (*view)->events;
        // Taken off the list before the owner is told, so the loop moves on even if the owner
        // throws. The window is not deleted here, as its owner still holds it.
        windows.erase(view);
        if (!owner) continue;
        try {
            owner->WindowLost();
        } catch (...) {
            if (Desktop().failures) Desktop().failures->Failed(std::current_exception());
        }
    }
}

// No other program reaches the stand-in's windows.
void DestroyWindowsFromAnotherConnection() noexcept {}

}  // namespace backend
