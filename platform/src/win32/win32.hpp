// What the Win32 files of the backend share. Only this folder includes <windows.h>.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "backend.hpp"
#include "guarded.hpp"

namespace backend {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const wchar_t* utf16, std::size_t length);

// A GDI object that is deleted with its owner.
struct GdiObjectDeleter {
    void operator()(void* object) const noexcept { DeleteObject(static_cast<HGDIOBJ>(object)); }
};
using BrushPtr = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiObjectDeleter>;
using FontPtr = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;

FontPtr MakeFont(const Font& font);
COLORREF ToColorRef(const Color& color);

// A hook on the thread's messages, removed with its owner.
struct HookDeleter {
    void operator()(HHOOK hook) const noexcept { UnhookWindowsHookEx(hook); }
};
using HookPtr = std::unique_ptr<std::remove_pointer_t<HHOOK>, HookDeleter>;

struct NativeWindow {
    enum class Kind { Utility, Form, Edit };

    Kind kind = Kind::Form;
    HWND hwnd = nullptr;
    WindowEvents* events = nullptr;  // null once the owner has let go
    WNDPROC baseProc = DefWindowProcW;
    BrushPtr background;
    COLORREF textColor = 0;
    COLORREF backColor = 0;
    FontPtr font;
    bool wantTabs = true;
    bool wantReturns = true;
    HWND focusBeforeDeactivation = nullptr;
    HookPtr foreignLoopGuard;   // while a menu or a move or size of this window runs its loop
    SIZE requestedOuter{0, 0};  // a form keeps the size its code gave it, even beyond the screen
};

struct Session {
    HINSTANCE instance = nullptr;
    ApplicationEvents* application = nullptr;
    int failedGets = 0;  // GetMessage failures in a row
    NativeWindow utility;
    NativeWindow* mainForm = nullptr;  // once shown as such; forgotten when destroyed
    // A program has a form class or two and a timer or two: plain lists.
    std::vector<std::pair<std::wstring, ATOM>> formClasses;
    std::vector<TimerEvents*> timers;  // running; each one's timer id is its address
    HookPtr keepUtilityHidden;         // thread_hooks.cpp
};

inline UINT_PTR TimerId(TimerEvents& timer) noexcept { return reinterpret_cast<UINT_PTR>(&timer); }

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Guards the session's windows against what other programs do to them.
void InstallThreadHooks(Session& session);

// The desktop only ever sends a window its last message, from DestroyWindow;
// a posted copy comes from another program. Whichever loop takes it (ours,
// an error box's, a menu's), it reaches no window as anything but WM_NULL:
// ours drops it itself, and a loop that is not ours (a box's, a menu's, the
// move or size of a form) runs while one of these hooks lives.
void DropIfPostedLastMessage(MSG& message) noexcept;
HookPtr DropPostedLastMessagesInForeignLoop();

}  // namespace backend
