// The GUI thread's hooks: what other programs can do to our windows that no
// window procedure gets the chance to refuse.
#include "win32.hpp"

namespace backend {

namespace {

bool IsUtilityWindow(HWND window) noexcept {
    const Session* session = CurrentSession();
    return session && window == session->utility.hwnd;
}

// The hidden utility window is never minimised, maximised or made active,
// whoever asks: another program's ShowWindow or SetForegroundWindow, or the
// desktop handing activation to the owner of a closed error box. A non-zero
// answer refuses the change.
LRESULT CALLBACK KeepUtilityHidden(int code, WPARAM wParam, LPARAM lParam) noexcept {
    if ((code == HCBT_MINMAX || code == HCBT_ACTIVATE) && IsUtilityWindow(reinterpret_cast<HWND>(wParam))) return 1;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The desktop only ever sends a window its last message, from DestroyWindow;
// a posted copy comes from another program. Whichever loop takes it (ours,
// an error box's, a menu's), it reaches no window as anything but WM_NULL.
LRESULT CALLBACK DropPostedLastMessages(int code, WPARAM removal, LPARAM lParam) noexcept {
    if (code == HC_ACTION) {
        MSG& message = *reinterpret_cast<MSG*>(lParam);
        if (message.message == WM_NCDESTROY) message.message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, removal, lParam);
}

HookPtr ThreadHook(int type, HOOKPROC procedure) {
    return HookPtr(SetWindowsHookExW(type, procedure, nullptr, GetCurrentThreadId()));
}

}  // namespace

void InstallThreadHooks(Session& session) {
    // Without them the program still runs; it is only less guarded.
    session.keepUtilityHidden = ThreadHook(WH_CBT, KeepUtilityHidden);
    session.dropPostedLastMessages = ThreadHook(WH_GETMESSAGE, DropPostedLastMessages);
}

}  // namespace backend
