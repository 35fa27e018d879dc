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

LRESULT CALLBACK DropPostedLastMessages(int code, WPARAM removal, LPARAM lParam) noexcept {
    if (code == HC_ACTION) DropIfPostedLastMessage(*reinterpret_cast<MSG*>(lParam));
    return CallNextHookEx(nullptr, code, removal, lParam);
}

HookPtr ThreadHook(int type, HOOKPROC procedure) {
    return HookPtr(SetWindowsHookExW(type, procedure, nullptr, GetCurrentThreadId()));
}

}  // namespace

void DropIfPostedLastMessage(MSG& message) noexcept {
    if (message.message == WM_NCDESTROY) message.message = WM_NULL;
}

void InstallThreadHooks(Session& session) {
    // Without it the program still runs; it is only less guarded.
    session.keepUtilityHidden = ThreadHook(WH_CBT, KeepUtilityHidden);
}

// A message hook is called for every message the thread takes, and under Wine
// each call is three round trips to its server: kept for the whole session it
// cost a tick some 15% more than the same window without it. Our own loop
// drops the posted copies itself; this is for the loops that are not ours.
HookPtr DropPostedLastMessagesInForeignLoop() { return ThreadHook(WH_GETMESSAGE, DropPostedLastMessages); }

}  // namespace backend
