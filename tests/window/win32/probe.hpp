// Probing the real program from outside, as another process on the same
// desktop would: launch it, find its windows, read them, drive them.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace probe {

using namespace std::chrono_literals;

// How long a test waits for something that should happen. Generous, because
// the machine may be busy; a wait that succeeds returns at once.
inline constexpr auto patience = 20s;

// Polls `done` every `interval` until it holds or `limit` passes.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = patience,
             std::chrono::milliseconds interval = 10ms);

using Clock = std::chrono::steady_clock;

// What the view showed from some moment on, as polls from here saw it: it
// came after `after` (the start of the last read that still gave the text
// before) and before `before` (the end of the first read that gave `text`);
// `seen` is the start of the latest read that gave it.
struct Change {
    std::wstring text;
    Clock::time_point after, before, seen;
};

// What the view shows now.
Change ReadView(HWND view);
// What the view shows next: its first text other than `previous`'s.
Change NextChange(HWND view, const Change& previous);
// Whether `ticks`, each the change a tick made, kept `period` (at least its
// first, in milliseconds, below its second) over them: the time from the
// first to the last, which does not depend on how late each was seen.
void ExpectPeriod(const std::vector<Change>& ticks, std::pair<int, int> period);

struct Launch {
    Launch(std::wstring exe, std::wstring fault = {}, int showCommand = -1)
        : exe(std::move(exe)), fault(std::move(fault)), showCommand(showCommand) {}

    std::wstring exe;
    std::wstring fault;  // MURKLE_FAULT for test builds; empty: none
    int showCommand;     // STARTUPINFO's wShowWindow; -1: none given
};

// A running program; ended on destruction if it is still running.
class Program {
public:
    explicit Program(const Launch& launch);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    DWORD Id() const { return info_.dwProcessId; }
    HANDLE Process() const { return info_.hProcess; }
    DWORD ThreadId() const { return info_.dwThreadId; }
    bool Running() const;
    // The exit code once it has ended by itself within the limit; -1 if not.
    long WaitForExit(std::chrono::milliseconds limit = patience);

    // Its visible top-level window of that class, once there is one.
    HWND WaitForWindow(const wchar_t* className);
    // Its visible windows of that class, newest first.
    std::vector<HWND> Windows(const wchar_t* className) const;
    // Every top-level window of it, hidden ones too: what the system and
    // tools such as taskkill send their messages to.
    std::vector<HWND> TopLevelWindows() const;
    // Its hidden application window, which owns the timers and error boxes.
    HWND ApplicationWindow() const;

private:
    PROCESS_INFORMATION info_{};
};

std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);  // WM_GETTEXT, so it reads other processes' controls
RECT ClientOf(HWND window);        // size only: left and top are 0
RECT OuterOf(HWND window);
HWND ViewOf(HWND form);  // the form's EDIT child

// The text of a message box's message.
std::wstring BoxMessage(HWND box);

// Pixels of a rectangle of the screen, as 0x00RRGGBB, row by row.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
Screenshot CaptureClient(HWND window);

// Keystrokes through the desktop's input queue, to the focused window: the
// characters of `text`, then the keys `then`, all put in the queue at once.
// The desktop hands a thread its input before any timer's tick, so a tick
// comes before all of them or after all of them, never in between.
void TypeText(const std::wstring& text, std::initializer_list<WORD> then = {});

// The program's frames as the view shows them: frame n of a fresh process
// (0: none yet), each line ending in CR LF.
std::wstring ExpectedViewText(int frame);

std::wstring Utf16(const std::string& utf8);
std::string Utf8(const std::wstring& utf16);

}  // namespace probe
