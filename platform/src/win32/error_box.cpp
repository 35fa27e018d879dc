// The modal error box, over every window of the program.
#include <vector>

#include "win32.hpp"

namespace backend {

namespace {

// Disables the thread's visible, enabled top-level windows for as long as it
// lives, then enables them again: only the newest box takes input, also when
// boxes open over boxes.
class TaskWindowsDisabled {
public:
    explicit TaskWindowsDisabled(HWND except) : except_(except), active_(GetActiveWindow()) {
        EnumThreadWindows(GetCurrentThreadId(), &TaskWindowsDisabled::Visit, reinterpret_cast<LPARAM>(this));
        for (HWND window : disabled_) EnableWindow(window, FALSE);
    }
    ~TaskWindowsDisabled() {
        for (auto window = disabled_.rbegin(); window != disabled_.rend(); ++window)
            if (IsWindow(*window)) EnableWindow(*window, TRUE);
        // Activation goes back where it was. Where that was none of ours (the
        // main form minimised, say), the desktop would hand it to the box's
        // owner, the hidden window, which refuses it: the main form takes it.
        HWND back = active_ && IsWindow(active_) ? active_ : MainFormWindow();
        if (back) SetActiveWindow(back);
    }
    TaskWindowsDisabled(const TaskWindowsDisabled&) = delete;
    TaskWindowsDisabled& operator=(const TaskWindowsDisabled&) = delete;

private:
    static HWND MainFormWindow() noexcept {
        const Session* session = CurrentSession();
        return session && session->mainForm ? session->mainForm->hwnd : nullptr;
    }

    // Called by USER32, so nothing may leave it: out of memory, the
    // enumeration stops and the windows found so far are disabled.
    static BOOL CALLBACK Visit(HWND window, LPARAM self) noexcept {
        auto& disabler = *reinterpret_cast<TaskWindowsDisabled*>(self);
        if (window == disabler.except_ || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
        try {
            disabler.disabled_.push_back(window);
        } catch (...) {
            return FALSE;
        }
        return TRUE;
    }

    HWND except_;
    HWND active_;
    std::vector<HWND> disabled_;
};

}  // namespace

void ShowErrorBox(const std::string& text, const std::string& caption) {
    const std::wstring wideText = Widen(text);
    const std::wstring wideCaption = Widen(caption);
    Session* session = CurrentSession();
    HWND owner = session ? session->utility.hwnd : nullptr;
    TaskWindowsDisabled modal(owner);
    const HookPtr guard = DropPostedLastMessagesInForeignLoop();
    MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace backend
