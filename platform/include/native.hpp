// The few native-side types that the component classes hold. They name no
// Win32 type: everything behind them lives in the backend, and what the
// backend implements for them is declared in the seam (platform/src/backend.hpp).
#pragma once

#include <exception>
#include <memory>

namespace backend {

struct NativeWindow;  // one window of ours; only the backend sees inside
struct Session;       // the application's session with the desktop

// Each hands its object back to the backend (native.cpp).
struct SessionDeleter {
    void operator()(Session* session) const noexcept;
};
using SessionPtr = std::unique_ptr<Session, SessionDeleter>;

struct WindowDeleter {
    void operator()(NativeWindow* window) const noexcept;
};
using WindowPtr = std::unique_ptr<NativeWindow, WindowDeleter>;

// Calls from the backend into a control. The backend makes each one inside
// its exception boundary, so they may throw.
class WindowEvents {
public:
    virtual void Resized() {}
    virtual void CloseRequested() {}
    virtual void Activated() {}
    // The native window was destroyed by someone other than its owner: the
    // owner lets go of it (the backend has already forgotten it).
    virtual void WindowLost() {}

protected:
    ~WindowEvents() = default;
};

class TimerEvents {
public:
    virtual void Fired() = 0;

protected:
    ~TimerEvents() = default;
};

// Calls from the backend into the application object. Failed receives what
// the backend's exception boundary caught; the others are made inside that
// boundary, so they may throw.
class ApplicationEvents {
public:
    virtual void Failed(std::exception_ptr failure) noexcept = 0;
    // A close request to the application's own window.
    virtual void CloseRequested() {}
    // The desktop's session is ending.
    virtual void SessionEnding() {}

protected:
    ~ApplicationEvents() = default;
};

}  // namespace backend
