// What a window of ours is on the desktops whose windows are forms and the
// text views on them (all but Win32, whose session has a window of its own
// too): its kind, and the owner it tells what befalls it. Each such
// backend's NativeWindow starts with this.
#pragma once

#include <memory>

#include "backend.hpp"
#include "guarded.hpp"

namespace backend {

struct WindowBase {
    enum class Kind { Form, Edit };

    Kind kind = Kind::Form;
    WindowEvents* events = nullptr;  // null once the owner has let go
};

// A new window of that kind, telling `events`. A template only so that it
// makes the backend's own NativeWindow, complete where the backend calls this.
template <class Window = NativeWindow>
WindowPtr NewWindow(WindowBase::Kind kind, WindowEvents& events) {
    auto window = std::make_unique<Window>();
    window->kind = kind;
    window->events = &events;
    return WindowPtr(window.release());
}

// The window is gone behind its owner's back (the backend has forgotten it
// already): the owner, if it has not let go yet, lets go of it in turn. A
// template for the reason ReportFailure is one.
template <class Window>
void TellWindowLost(const Window& window) noexcept {
    if (WindowEvents* owner = window.events) Guarded([&] { owner->WindowLost(); });
}

}  // namespace backend
