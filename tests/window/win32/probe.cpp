/*
 * Starts a program as a child process and watches and drives it from outside through window
 * messages, screen pixels and queued keystrokes. A Program holds the child's process id, by which
 * the desktop's windows are filtered; the handles found that way go to the readers of text, size
 * and pixels. Waiting is done by polling: WaitFor repeats a check for both WaitForWindow and
 * NextChange. Timing starts with ReadView, whose result NextChange takes as the text to differ
 * from, and a series of such changes goes to ExpectPeriod.
 */
#include "probe.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace probe {

namespace {
// The tests measure murkle's windows in the display's own pixels, as murkle
// (aware of the density by its manifest) draws them: a process that does
// not say so is told 96 pixels per inch and sees every window scaled to it
// (Windows, and Wine from 10 on).
[[maybe_unused]] const BOOL awareOfTheDensity = SetProcessDPIAware();
}  // namespace

// The check runs before the clock is looked at, so it is tried at least once even with a limit of
// zero, and once more after the sleep that crosses the deadline. With a limit of 25 ms and an
// interval of 10 ms, quick checks run at about 0, 10, 20 and 30 ms.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit, std::chrono::milliseconds interval) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(interval);
    }
}

Change ReadView(HWND view) {
    const auto start = Clock::now();
    std::wstring text = TextOf(view);
    return {std::move(text), start, Clock::now(), start};
}

// Each read that still gives the old text moves `after` forward. If reads start at 0 and 10 ms
// with the old text and one from 20 to 21 ms gives a new one, the result is after 10, before 21,
// seen 20. When the wait runs out, the text equals the previous one and `before` and `seen` stay
// at the clock's zero.
Change NextChange(HWND view, const Change& previous) {
    Change next{previous.text, previous.seen, {}, {}};
    WaitFor([&] {
        const auto start = Clock::now();
        next.text = TextOf(view);
        if (next.text == previous.text) {
            next.after = start;
            return false;
        }
        next.before = Clock::now();
        next.seen = start;
        return true;
    });
    return next;
}

// Both bounds come from the polls, so a slow poll widens the tolerance instead of failing the
// test. With the first tick between 100 and 110 ms and the last between 1100 and 1112 ms, the span
// is at most 1012 and at least 990 ms.
void ExpectPeriod(const std::vector<Change>& ticks, std::pair<int, int> period) {
    ASSERT_GE(ticks.size(), 2u) << "a period needs two ticks";
    // The ticks enclose one period fewer than there are ticks: 11 ticks span 10 periods.
    const auto intervals = static_cast<int>(ticks.size() - 1);
    const auto ms = [](Clock::duration d) {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    // The span is at most the longest and at least the shortest the polls allow.
    const int longest = ms(ticks.back().before - ticks.front().after);
    const int shortest = ms(ticks.back().after - ticks.front().before);
    EXPECT_GE(longest, intervals * period.first)
        << intervals << " ticks in " << longest << " ms at most: faster than one each " << period.first << " ms";
    EXPECT_LT(shortest, intervals * period.second)
        << intervals << " ticks in " << shortest << " ms at least: slower than one each " << period.second << " ms";
}

Program::Program(const Launch& launch) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Zero is a real show command (SW_HIDE), so a negative value means none. Without the flag
    // Windows ignores wShowWindow.
    if (launch.showCommand >= 0) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(launch.showCommand);
    }
    // The child inherits our environment, plus the fault to inject.
    SetEnvironmentVariableW(L"MURKLE_FAULT", launch.fault.empty() ? nullptr : launch.fault.c_str());
    // Now and then a process Wine creates dies while Wine itself is still
    // setting it up, before the program's image is even loaded; CreateProcess
    // then fails with ERROR_INTERNAL_ERROR. Only that is tried again.
    BOOL started = FALSE;
    DWORD error = 0;
    for (int attempt = 1; attempt <= 3 && !started; ++attempt) {
        // CreateProcessW may write into the command line, so each attempt gets a fresh, writable
        // one. The quotes keep a path with spaces together as one argument.
        std::wstring commandLine = L"\"" + launch.exe + L"\"";
        started = CreateProcessW(launch.exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &info_);
        error = started ? 0 : GetLastError();
        if (error != ERROR_INTERNAL_ERROR) break;
    }
    // Cleared before the throw below, so that children started later do not inherit the fault even
    // when this launch failed.
    SetEnvironmentVariableW(L"MURKLE_FAULT", nullptr);
    if (!started)
        throw std::runtime_error("cannot start " + Utf8(launch.exe) + " (error " + std::to_string(error) + ")");
}

Program::~Program() {
    if (Running()) {
        TerminateProcess(info_.hProcess, 1);
        // TerminateProcess only begins the ending. Waiting here, for at most five seconds, keeps
        // the old process from overlapping with the next test's, and it needs the handle still
        // open.
        WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

// A wait of zero only asks for the state. The exit code would not do, as a program may itself exit
// with the value of STILL_ACTIVE.
bool Program::Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

long Program::WaitForExit(std::chrono::milliseconds limit) {
    if (WaitForSingleObject(info_.hProcess, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return static_cast<long>(code);
}

namespace {

// Lives on Find's stack and reaches the callback as a pointer in its LPARAM, which works because
// EnumWindows returns only after the last callback.
struct Search {
    DWORD process;
    const wchar_t* className;  // null: any
    bool visibleOnly;
    std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<Search*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    try {  // nothing may unwind into USER32
        if (process == search.process && (!search.visibleOnly || IsWindowVisible(window)) &&
            (!search.className || ClassOf(window) == search.className))
            search.found.push_back(window);
    } catch (...) {
        // Ends the enumeration; Find then returns the windows gathered so far.
        return FALSE;
    }
    return TRUE;
}

std::vector<HWND> Find(DWORD process, const wchar_t* className, bool visibleOnly) {
    Search search{process, className, visibleOnly, {}};
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&search));  // top of the z-order first
    return search.found;
}

}  // namespace

std::vector<HWND> Program::Windows(const wchar_t* className) const { return Find(info_.dwProcessId, className, true); }

std::vector<HWND> Program::TopLevelWindows() const { return Find(info_.dwProcessId, nullptr, false); }

HWND Program::ApplicationWindow() const {
    const auto windows = Find(info_.dwProcessId, L"TApplication", false);
    return windows.empty() ? nullptr : windows.front();
}

HWND Program::WaitForWindow(const wchar_t* className) {
    HWND window = nullptr;
    WaitFor([&] {
        const auto windows = Windows(className);
        window = windows.empty() ? nullptr : windows.front();
        // A program that has ended will show no window, so the wait stops early and the result is
        // null, as on a timeout.
        return window != nullptr || !Running();
    });
    return window;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return L"<hung>";
    // One more than the length, for the terminator that WM_GETTEXT writes and counts in the buffer
    // size. For "abc" the buffer holds 4, 3 are copied, and the resize below drops the terminator.
    // It also trims text that shrank between the two messages.
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                        &copied);
    text.resize(copied);
    return text;
}

RECT ClientOf(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return r;
}

RECT OuterOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Looks at direct children only. The form must not be null, since the search would then run over
// the desktop's windows.
HWND ViewOf(HWND form) { return FindWindowExW(form, nullptr, L"Edit", nullptr); }

std::wstring BoxMessage(HWND box) { return TextOf(GetDlgItem(box, 0xFFFF)); }

// Copies from the screen, not from the window, so anything lying over the window is captured too.
Screenshot CaptureClient(HWND window) {
    Screenshot shot;
    const RECT client = ClientOf(window);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    shot.width = client.right;
    shot.height = client.bottom;
    shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shot.width;
    info.bmiHeader.biHeight = -shot.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, shot.width, shot.height, screen, origin.x, origin.y, SRCCOPY);
    // GDI may batch its drawing; the bitmap's memory must not be read before the copy is carried
    // out.
    GdiFlush();
    const auto* source = static_cast<const std::uint32_t*>(bits);
    // Clears the unused high byte, so pixels compare by colour alone: 0xFF123456 becomes
    // 0x00123456.
    for (std::size_t i = 0; i < shot.pixels.size(); ++i) shot.pixels[i] = source[i] & 0x00FFFFFF;
    // A bitmap cannot be deleted while it is selected into a device context.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

namespace {

void Send(std::vector<INPUT> inputs) { SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)); }

// A character goes in the scan code with a virtual key of 0, as KEYEVENTF_UNICODE requires; for a
// plain key the character is 0 and the flag stays off.
INPUT Key(WORD virtualKey, wchar_t unicode, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = unicode;
    input.ki.dwFlags = (unicode ? KEYEVENTF_UNICODE : 0) | (up ? KEYEVENTF_KEYUP : 0);
    return input;
}

}  // namespace

void TypeText(const std::wstring& text, std::initializer_list<WORD> then) {
    std::vector<INPUT> inputs;
    for (wchar_t c : text) inputs.insert(inputs.end(), {Key(0, c, false), Key(0, c, true)});
    for (WORD key : then) inputs.insert(inputs.end(), {Key(key, 0, false), Key(key, 0, true)});
    Send(std::move(inputs));
}

std::wstring ExpectedViewText(int frame) {
    // The frames of the C library's generator, here as in the program: the
    // same msvcrt, whose unseeded generator is the one seeded with 1. A glyph
    // for each value drawn, the value modulo ten, 32 to a line, 20 lines.
    static const std::vector<std::wstring> frames = [] {
        constexpr wchar_t glyphs[] = L".:_ ;O%/\\?";
        static_assert(sizeof glyphs / sizeof *glyphs == 11, "ten glyphs");
        // Restarts the sequence, so earlier draws in the test process do not shift it. Frames must
        // be made in order: each takes 640 draws, so frame 2 begins with the 641st.
        std::srand(1);
        std::vector<std::wstring> made{L""};
        for (int n = 1; n <= 200; ++n) {
            std::wstring text;
            for (int line = 0; line < 20; ++line) {
                for (int column = 0; column < 32; ++column) text += glyphs[std::rand() % 10];
                text += L"\r\n";  // as the edit control holds a line feed
            }
            made.push_back(std::move(text));
        }
        return made;
    }();
    if (frame < 0 || static_cast<std::size_t>(frame) >= frames.size())
        throw std::out_of_range("no frame " + std::to_string(frame) + " computed");
    return frames[static_cast<std::size_t>(frame)];
}

std::wstring Utf16(const std::string& utf8) {
    // The first call only measures. The explicit size keeps embedded nulls and adds no terminator;
    // empty input gives length 0 and an empty result.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

std::string Utf8(const std::wstring& utf16) {
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), narrow.data(), length, nullptr,
                        nullptr);
    return narrow;
}

}  // namespace probe
