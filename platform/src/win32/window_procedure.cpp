// The one window procedure of the program: every message to a window of ours
// comes through here, and no exception goes back into USER32 from it.
#include <algorithm>

#include "win32.hpp"

namespace backend {

namespace {

// Posted to a form by a control of it that is being destroyed behind its
// owner's back: the focus may have gone with it.
constexpr UINT focusLost = WM_USER + 1;

NativeWindow* WindowOf(HWND hwnd) noexcept {
    return reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void FocusInside(NativeWindow& form) {
    HWND previous = form.focusBeforeDeactivation;
    if (previous && IsWindow(previous) && IsChild(form.hwnd, previous)) {
        SetFocus(previous);
    } else if (form.events) {
        form.events->Activated();
    }
}

// A menu's loop, and the move or size of a form, take the thread's messages
// until they end: one of a menu of the window, or of the window itself.
void GuardForeignLoop(NativeWindow& window, UINT message) {
    switch (message) {
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
        if (!window.foreignLoopGuard) window.foreignLoopGuard = DropPostedLastMessagesInForeignLoop();
        break;
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE:
        window.foreignLoopGuard.reset();
        break;
    default:
        break;
    }
}

LRESULT FormMessage(NativeWindow& form, UINT message, WPARAM wParam, LPARAM lParam) {
    GuardForeignLoop(form, message);
    switch (message) {
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED && form.events) form.events->Resized();
        break;
    case WM_CLOSE:
        if (form.events) form.events->CloseRequested();
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            form.focusBeforeDeactivation = focus && IsChild(form.hwnd, focus) ? focus : nullptr;
        } else if (!HIWORD(wParam)) {  // not while minimised
            FocusInside(form);
        }
        return 0;
    case WM_SETFOCUS:
        FocusInside(form);
        return 0;
    case focusLost:
        // Once the control is gone, an active form must not be left with
        // nothing inside it taking the keys.
        if (GetActiveWindow() == form.hwnd && !IsIconic(form.hwnd) && !IsChild(form.hwnd, GetFocus()))
            FocusInside(form);
        return 0;
    case WM_GETMINMAXINFO: {
        // The desktop would hold a window to the screen's size; a client
        // size set by the program stands even on a smaller screen.
        auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
        limits.ptMaxTrackSize.x = std::max(limits.ptMaxTrackSize.x, form.requestedOuter.cx);
        limits.ptMaxTrackSize.y = std::max(limits.ptMaxTrackSize.y, form.requestedOuter.cy);
        return 0;
    }
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(form.hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, form.background.get());
        return 1;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        NativeWindow* child = WindowOf(reinterpret_cast<HWND>(lParam));
        if (!child || child->kind != NativeWindow::Kind::Edit) break;
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, child->textColor);
        SetBkColor(dc, child->backColor);
        return reinterpret_cast<LRESULT>(child->background.get());
    }
    default:
        break;
    }
    return CallWindowProcW(form.baseProc, form.hwnd, message, wParam, lParam);
}

LRESULT EditMessage(NativeWindow& edit, UINT message, WPARAM wParam, LPARAM lParam) {
    GuardForeignLoop(edit, message);  // its context menu
    switch (message) {
    case WM_KEYDOWN:
        // Tab moves between controls rather than typing; with a single
        // control in the tab order the focus simply stays.
        if (wParam == VK_TAB && !edit.wantTabs) return 0;
        break;
    case WM_CHAR:
        if (wParam == L'\t' && !edit.wantTabs) return 0;
        if (wParam == L'\r' && !edit.wantReturns) return 0;
        break;
    case WM_SIZE:
        if (edit.events) edit.events->Resized();
        break;
    case WM_CLOSE:
        // A control is no window to close: the edit control's default would
        // destroy it under its form.
        return 0;
    case WM_DESTROY:
        // Its owner lets go before destroying it; one that still has it is
        // destroyed by someone else, and its form is told once it is gone.
        if (edit.events) PostMessageW(GetParent(edit.hwnd), focusLost, 0, 0);
        break;
    default:
        break;
    }
    return CallWindowProcW(edit.baseProc, edit.hwnd, message, wParam, lParam);
}

LRESULT UtilityMessage(NativeWindow& utility, UINT message, WPARAM wParam, LPARAM lParam) {
    Session* session = CurrentSession();
    switch (message) {
    case WM_TIMER: {
        if (!session) return 0;
        // A timer stopped since this message was queued is no longer listed.
        const auto& timers = session->timers;
        const auto found = std::find_if(timers.begin(), timers.end(),
                                        [wParam](TimerEvents* timer) { return TimerId(*timer) == wParam; });
        if (found == timers.end()) return 0;
        (*found)->Fired();
        return 0;
    }
    case WM_CLOSE:
        // What taskkill sends every top-level window. The default would
        // destroy this window, and with it the timers and the error boxes.
        if (session) session->application->CloseRequested();
        return 0;
    case WM_ENDSESSION:
        // Sent to every top-level window; this one speaks for the application.
        if (wParam && session) session->application->SessionEnding();
        return 0;
    case WM_SYSCOMMAND:
        // This window is never shown, so of the commands another program
        // may send it only the close means something; the default would
        // maximise, minimise or restore it into view.
        if ((wParam & 0xFFF0) != SC_CLOSE) return 0;
        break;
    case WM_WINDOWPOSCHANGING:
        // Whatever moves it (another program's SetWindowPos or ShowWindow)
        // leaves it hidden.
        reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
        break;
    default:
        break;
    }
    return CallWindowProcW(utility.baseProc, utility.hwnd, message, wParam, lParam);
}

LRESULT Dispatch(NativeWindow& window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (window.kind) {
    case NativeWindow::Kind::Form:
        return FormMessage(window, message, wParam, lParam);
    case NativeWindow::Kind::Edit:
        return EditMessage(window, message, wParam, lParam);
    case NativeWindow::Kind::Utility:
        return UtilityMessage(window, message, wParam, lParam);
    }
    return CallWindowProcW(window.baseProc, window.hwnd, message, wParam, lParam);
}

// The last message a window gets. Its owner's deleter clears `events`
// before destroying it; a window that still has them was destroyed by
// someone else, and its owner learns of it here, after which `window` is gone.
LRESULT Destroyed(NativeWindow& window, WPARAM wParam, LPARAM lParam) {
    const HWND hwnd = window.hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    const WNDPROC base = window.baseProc;
    if (window.kind == NativeWindow::Kind::Edit)
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
    window.hwnd = nullptr;
    WindowEvents* const owner = window.events;
    const LRESULT result = CallWindowProcW(base, hwnd, WM_NCDESTROY, wParam, lParam);
    if (owner) owner->WindowLost();
    return result;
}

}  // namespace

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    NativeWindow* window = WindowOf(hwnd);
    if (!window && message == WM_NCCREATE) {
        // Our own classes bind their object before CreateWindowEx returns.
        window = static_cast<NativeWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (window) {
            window->hwnd = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
        }
    }
    if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
    try {
        if (message == WM_NCDESTROY) {
            // Only the window's own thread destroys it; a copy sent from
            // another thread or process is no news of its end.
            if (InSendMessageEx(nullptr) != ISMEX_NOSEND) return 0;
            return Destroyed(*window, wParam, lParam);
        }
        return Dispatch(*window, message, wParam, lParam);
    } catch (...) {
        ReportFailure();
        return 0;
    }
}

}  // namespace backend
