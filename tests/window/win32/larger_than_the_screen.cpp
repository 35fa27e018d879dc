// A plain window larger than the screen, and nothing of murkle's: it ends
// with 0 once its timer has ticked a few times, with 1 if the ticks do not
// come within a few seconds (where Wine hands control back at all). small_screen.sh runs it first, to tell a Wine
// that stops delivering messages to any such window (the 32-bit Wine 10 of
// Debian 13) from a fault of murkle's.
#include <windows.h>

namespace {

constexpr UINT_PTR timer = 1;
constexpr int ticksWanted = 3;
int ticks = 0;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        if (++ticks == ticksWanted) DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"LargerThanTheScreen";
    if (!RegisterClassW(&windowClass)) return 2;
    const int width = GetSystemMetrics(SM_CXSCREEN) + 40;
    const int height = GetSystemMetrics(SM_CYSCREEN) + 40;
    HWND window = CreateWindowW(windowClass.lpszClassName, L"larger than the screen", WS_OVERLAPPEDWINDOW, 0, 0, width,
                                height, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) return 2;
    ShowWindow(window, SW_SHOWNORMAL);
    SetTimer(window, timer, 100, nullptr);
    // The loop waits in MsgWaitForMultipleObjects, so that it sees the time
    // pass even when no message comes at all.
    const DWORD deadline = GetTickCount() + 5000;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return 0;
            DispatchMessageW(&message);
        }
        const DWORD now = GetTickCount();
        if (static_cast<LONG>(deadline - now) <= 0) return 1;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, deadline - now, QS_ALLINPUT);
    }
}
