// A soak and input-stress run of the real murkle.exe, driven from outside by
// HWND only (never through the desktop's shared input queue, which other
// programs on the display may be using).
//
//     murkle_soak [seconds]        default 600
//
// Every 30 s it samples the program's memory and object counts; between
// samples it types into the view and pastes into it, in bursts right after a
// tick, and checks that the next tick still replaces the whole text, that the
// process is alive and that it answers. It ends by closing the program and
// printing the figures. Exit status 1 on any fault.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "murkel1.h"
#include "host_process.hpp"
#include "probe.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kSamplePeriod = 30s;
constexpr auto kTickLimit = 5s;  // a tick is due every 500 ms
constexpr UINT kAnswerLimitMs = 5000;
// The stress of a ten-minute run; shorter or longer runs get their share.
constexpr auto kFullRun = 600s;
constexpr std::size_t kTypedPerFullRun = 100'000;
constexpr std::size_t kPastedPerFullRun = 1 << 20;  // characters, one byte each as ASCII
constexpr std::size_t kFrameLength = 680;           // 20 lines of 32 glyphs and CR LF
// Wine's EDIT slows down as a burst grows (one of a few thousand keystrokes
// takes seconds), and the tick waits behind the whole burst: bigger bursts
// would only stall the program, not stress it more.
constexpr std::size_t kBurstLimit = 500;

// ---- faults, as they are met

std::vector<std::string> faults;

void Fault(std::string what) {
    std::printf("FAULT: %s\n", what.c_str());
    std::fflush(stdout);
    faults.push_back(std::move(what));
}

// ---- the frames the program will show, in order

// Our own C library generator, seeded like the program's, runs through the
// same frames: frame n here is the program's n-th tick.
class Frames {
public:
    Frames() { std::srand(1); }
    const std::wstring& At(std::size_t n) {
        while (frames_.size() < n) frames_.push_back(probe::Utf16(AdjustLineBreaks(BuildNoiseFrame())));
        return frames_[n - 1];
    }

private:
    std::vector<std::wstring> frames_;
};

// ---- talking to the view across processes

std::optional<std::size_t> TextLength(HWND view) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(view, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kAnswerLimitMs, &length))
        return std::nullopt;
    return static_cast<std::size_t>(length);
}

bool Answers(HWND form) {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(form, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerLimitMs, &ignored) != 0;
}

class Watch {
public:
    Watch(probe::Program& program, HWND form, HWND view) : program_(program), form_(form), view_(view) {}

    // Waits for the next tick and checks that it put a whole frame in place of
    // whatever the view held. False (and a fault) if it did not come.
    bool NextTick(const char* after) {
        const auto deadline = Clock::now() + kTickLimit;
        std::size_t lastLength = 0;
        while (Clock::now() < deadline) {
            if (!program_.Running()) {
                Fault(std::string("the program ended, after ") + after);
                return false;
            }
            const auto length = TextLength(view_);
            if (!length) {
                Fault(std::string("the view did not answer WM_GETTEXTLENGTH, after ") + after);
                return false;
            }
            lastLength = *length;
            if (*length == kFrameLength) {
                const std::wstring text = probe::TextOf(view_);
                for (std::size_t n = frame_ + 1; n <= frame_ + 20; ++n) {
                    if (frames_.At(n) == text) {
                        skipped_ += n - frame_ - 1;
                        frame_ = n;
                        ++ticks_;
                        return true;
                    }
                }
            }
            std::this_thread::sleep_for(5ms);
        }
        Fault(std::string("no tick replaced the text within 5 s, after ") + after + " (the view holds " +
              std::to_string(lastLength) + " characters)");
        return false;
    }

    bool CheckAnswers(const char* after) {
        if (!program_.Running()) {
            Fault(std::string("the program ended, after ") + after);
            return false;
        }
        if (!Answers(form_)) {
            Fault(std::string("the program did not answer within 5 s, after ") + after);
            return false;
        }
        return true;
    }

    HWND Form() const { return form_; }
    HWND View() const { return view_; }
    std::size_t Ticks() const { return ticks_; }
    std::size_t Skipped() const { return skipped_; }

private:
    probe::Program& program_;
    HWND form_, view_;
    Frames frames_;
    std::size_t frame_ = 0, ticks_ = 0, skipped_ = 0;
};

// ---- typing

// Letters, with a Return now and then (the view takes it as CR LF) and a Tab
// (the view swallows it).
wchar_t TypedChar(std::size_t i) {
    if (i % 61 == 60) return L'\r';
    if (i % 37 == 36) return L'\t';
    return static_cast<wchar_t>(L'a' + i % 26);
}

std::size_t GrowthOf(wchar_t c) { return c == L'\r' ? 2 : c == L'\t' ? 0 : 1; }

struct TypingFigures {
    std::size_t typed = 0, bursts = 0, landed = 0;
};

// Posts a burst of keystrokes and waits until the view holds them all. A
// burst is posted right after a tick, and posted input comes before the next
// WM_TIMER, so it should always land first.
bool TypeBurst(Watch& watch, std::size_t& next, std::size_t count, TypingFigures& figures) {
    std::size_t growth = 0;
    for (std::size_t i = 0; i < count; ++i, ++next) {
        const wchar_t c = TypedChar(next);
        growth += GrowthOf(c);
        if (!PostMessageW(watch.View(), WM_CHAR, c, 1)) {
            Fault("PostMessage(WM_CHAR) failed");
            return false;
        }
    }
    figures.typed += count;
    ++figures.bursts;
    const bool landed = probe::WaitFor(
        [&] {
            const auto length = TextLength(watch.View());
            return !length || *length == kFrameLength + growth;
        },
        kTickLimit);
    if (landed) ++figures.landed;
    return watch.CheckAnswers("a burst of typing") && watch.NextTick("a burst of typing");
}

// ---- pasting

std::wstring PasteText(std::size_t length) {
    std::wstring text;
    text.reserve(length);
    while (text.size() < length) {
        const std::size_t line = text.size() / 66;
        for (int i = 0; i < 64 && text.size() < length; ++i) text += static_cast<wchar_t>(L'A' + (line + i) % 26);
        if (text.size() < length) text += L'\r';
        if (text.size() < length) text += L'\n';
    }
    return text;
}

// A window of ours to own the clipboard: with no owner, SetClipboardData fails.
class ClipboardOwner {
public:
    ClipboardOwner() : window_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr)) {}
    ~ClipboardOwner() {
        if (OpenClipboard(window_)) {
            EmptyClipboard();
            CloseClipboard();
        }
        DestroyWindow(window_);
    }
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    bool Put(const std::wstring& text) {
        const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
        if (!memory) return false;
        std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
        GlobalUnlock(memory);
        if (!OpenClipboard(window_)) {
            GlobalFree(memory);
            return false;
        }
        EmptyClipboard();
        const bool put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;  // the clipboard owns it now
        if (!put) GlobalFree(memory);
        CloseClipboard();
        return put;
    }

private:
    HWND window_;
};

enum class PasteWay { Clipboard, ReplaceSel };

struct PasteFigures {
    std::size_t pasted = 0, pastes = 0, whole = 0;
    std::size_t longestMs = 0;
};

bool Paste(Watch& watch, ClipboardOwner& clipboard, PasteWay way, std::size_t length, PasteFigures& figures) {
    const std::wstring text = PasteText(length);
    const char* what = way == PasteWay::Clipboard ? "a paste (clipboard, WM_PASTE)" : "a paste (EM_REPLACESEL)";
    if (way == PasteWay::Clipboard && !clipboard.Put(text)) {
        Fault("cannot put the text on the clipboard");
        return false;
    }
    const auto before = TextLength(watch.View()).value_or(0);
    DWORD_PTR ignored = 0;
    const auto start = Clock::now();
    const LRESULT answered =
        way == PasteWay::Clipboard
            ? SendMessageTimeoutW(watch.View(), WM_PASTE, 0, 0, SMTO_ABORTIFHUNG, 30000, &ignored)
            : SendMessageTimeoutW(watch.View(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()),
                                  SMTO_ABORTIFHUNG, 30000, &ignored);
    const auto ms =
        static_cast<std::size_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    figures.longestMs = std::max(figures.longestMs, ms);
    if (!answered) {
        Fault(std::string(what) + " got no answer within 30 s");
        return false;
    }
    const auto after = TextLength(watch.View()).value_or(0);
    figures.pasted += length;
    ++figures.pastes;
    if (after == before + length)
        ++figures.whole;
    else
        std::printf("  note: %s of %zu characters took the view from %zu to %zu characters\n", what, length, before,
                    after);
    return watch.CheckAnswers(what) && watch.NextTick(what);
}

// ---- samples

struct Sample {
    double seconds = 0;
    // What Wine answers through the Windows API.
    std::size_t privateUsage = 0, workingSet = 0, pagefile = 0;
    DWORD guiUser = 0, guiGdi = 0, handles = 0;
    // Counted by us: the process's windows, top-level and children, hidden ones too.
    std::size_t windows = 0;
    // From the Linux side: the Wine process's /proc/<pid>/status, in kB.
    long rssKb = -1, rssAnonKb = -1;
};

struct WindowCount {
    DWORD process;
    std::size_t count = 0;
    std::wstring* classes = nullptr;  // their class names, if asked for

    void Add(HWND window) {
        ++count;
        if (classes) *classes += (classes->empty() ? L"" : L", ") + probe::ClassOf(window);
    }
};

BOOL CALLBACK CountChild(HWND window, LPARAM context) {
    reinterpret_cast<WindowCount*>(context)->Add(window);
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM context) {
    auto& windows = *reinterpret_cast<WindowCount*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == windows.process) {
        windows.Add(window);
        EnumChildWindows(window, CountChild, context);  // all descendants
    }
    return TRUE;
}

std::size_t CountWindows(DWORD process, std::wstring* classes = nullptr) {
    WindowCount windows{process, 0, classes};
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&windows));
    return windows.count;
}

Sample TakeSample(HANDLE process, DWORD processId, unsigned long unixPid, double seconds) {
    Sample s;
    s.seconds = seconds;
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (K32GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
        s.privateUsage = memory.PrivateUsage;
        s.workingSet = memory.WorkingSetSize;
        s.pagefile = memory.PagefileUsage;
    }
    s.guiUser = GetGuiResources(process, GR_USEROBJECTS);
    s.guiGdi = GetGuiResources(process, GR_GDIOBJECTS);
    GetProcessHandleCount(process, &s.handles);
    s.windows = CountWindows(processId);
    if (unixPid != 0) {
        s.rssKb = static_cast<long>(probe::HostStatusKb(unixPid, "VmRSS"));
        s.rssAnonKb = static_cast<long>(probe::HostStatusKb(unixPid, "RssAnon"));
    }
    return s;
}

void PrintSampleHeader() {
    std::printf("%8s %12s %12s %10s %8s %8s %8s %8s %10s %10s\n", "t/s", "Private/kB", "WorkSet/kB", "Pagefile",
                "GuiUser", "GuiGdi", "Handles", "Windows", "RSS/kB", "RssAnon/kB");
}

void PrintSample(const Sample& s) {
    std::printf("%8.0f %12zu %12zu %10zu %8lu %8lu %8lu %8zu %10ld %10ld\n", s.seconds, s.privateUsage / 1024,
                s.workingSet / 1024, s.pagefile / 1024, s.guiUser, s.guiGdi, s.handles, s.windows, s.rssKb,
                s.rssAnonKb);
    std::fflush(stdout);
}

// One figure across the samples: what it did, and whether it is a real one.
struct Metric {
    const char* name;
    const char* unit;
    double (*of)(const Sample&);
};

void PrintGrowth(const std::vector<Sample>& samples) {
    const Metric metrics[] = {
        {"private memory (K32GetProcessMemoryInfo PrivateUsage)", "kB",
         [](const Sample& s) { return s.privateUsage / 1024.0; }},
        {"working set (K32GetProcessMemoryInfo WorkingSetSize)", "kB",
         [](const Sample& s) { return s.workingSet / 1024.0; }},
        {"Linux RSS of the Wine process (VmRSS)", "kB", [](const Sample& s) { return double(s.rssKb); }},
        {"Linux anonymous RSS of the Wine process (RssAnon)", "kB",
         [](const Sample& s) { return double(s.rssAnonKb); }},
        {"USER objects (GetGuiResources)", "", [](const Sample& s) { return double(s.guiUser); }},
        {"GDI objects (GetGuiResources)", "", [](const Sample& s) { return double(s.guiGdi); }},
        {"kernel handles (GetProcessHandleCount)", "", [](const Sample& s) { return double(s.handles); }},
        {"windows of the process (EnumWindows + EnumChildWindows)", "",
         [](const Sample& s) { return double(s.windows); }},
    };
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    const Sample& warm = samples.size() > 1 ? samples[1] : first;
    std::printf("\nGrowth, first sample (t=%.0f s) to last (t=%.0f s); after warm-up: t=%.0f s to last\n",
                first.seconds, last.seconds, warm.seconds);
    for (const Metric& m : metrics) {
        bool changed = false;
        double lowest = m.of(first), highest = m.of(first);
        for (const Sample& s : samples) {
            changed |= m.of(s) != m.of(first);
            lowest = std::min(lowest, m.of(s));
            highest = std::max(highest, m.of(s));
        }
        const auto percent = [](double from, double to) { return from != 0 ? 100.0 * (to - from) / from : 0.0; };
        std::printf("- %s:\n", m.name);
        if (m.of(first) < 0) {
            std::printf("    not available\n");
            continue;
        }
        std::printf(
            "    %.0f -> %.0f %s: %+.0f (%+.1f%%); after warm-up %.0f -> %.0f: %+.0f (%+.1f%%); range %.0f..%.0f%s\n",
            m.of(first), m.of(last), m.unit, m.of(last) - m.of(first), percent(m.of(first), m.of(last)), m.of(warm),
            m.of(last), m.of(last) - m.of(warm), percent(m.of(warm), m.of(last)), lowest, highest,
            changed            ? ""
            : m.of(first) == 0 ? "  [always 0: Wine does not report it]"
                               : "  [never changed]");
    }
}

// Which of the Windows figures are real here, judged from the samples
// against what Linux says about the same process.
void PrintWhatWineReports(const std::vector<Sample>& samples) {
    const auto all = [&](auto holds) { return std::all_of(samples.begin(), samples.end(), holds); };
    const bool linux = all([](const Sample& s) { return s.rssKb >= 0; });
    std::printf("\nWhat Wine reports for another process:\n");
    if (linux) {
        std::printf(
            "- WorkingSetSize %s the Linux VmRSS; PagefileUsage %s the Linux RssAnon (resident anonymous\n"
            "  memory: the process's own, the nearest to private bytes)\n",
            all([](const Sample& s) { return long(s.workingSet / 1024) == s.rssKb; }) ? "equals" : "differs from",
            all([](const Sample& s) { return long(s.pagefile / 1024) == s.rssAnonKb; }) ? "equals" : "differs from");
    }
    if (all([](const Sample& s) { return s.privateUsage == 0; }))
        std::printf("- PrivateUsage is always 0: not implemented; read PagefileUsage / RssAnon instead\n");
    if (all([](const Sample& s) { return s.guiUser == 0 && s.guiGdi == 0; }))
        std::printf(
            "- GetGuiResources gives 0 for USER and GDI: not implemented. USER objects are counted instead as\n"
            "  the process's windows; for GDI objects Wine exposes no count at all, so a GDI leak can only show\n"
            "  as growth of the process's anonymous memory, where Wine keeps them\n");
    if (all([](const Sample& s) { return s.handles == 0; }))
        std::printf("- GetProcessHandleCount gives 0: not implemented for another process\n");
}

}  // namespace

int main(int argc, char** argv) {
    const auto duration = std::chrono::seconds(argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 600L);
    const std::size_t periods = static_cast<std::size_t>(std::max<long long>(1, duration / kSamplePeriod));
    const auto share = [&](std::size_t full) {
        return std::max<std::size_t>(1, static_cast<std::size_t>(full * duration.count() / kFullRun.count()));
    };
    const std::size_t typedTotal = share(kTypedPerFullRun);
    const std::size_t pastedTotal = share(kPastedPerFullRun);

    probe::Program program(probe::Launch{MURKLE_EXE});

    const HWND form = program.WaitForWindow(L"TForm1");
    const HWND view = form ? probe::ViewOf(form) : nullptr;
    if (!view) {
        std::printf("FAULT: the program's window or its view did not appear\n");
        return 1;
    }
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program.Id());
    const unsigned long unixPid = probe::HostProcessOf(MURKLE_EXE);

    std::printf("murkle soak: %lld s, %zu sample periods of 30 s; typing %zu characters, pasting %zu\n",
                static_cast<long long>(duration.count()), periods, typedTotal, pastedTotal);
    if (unixPid != 0)
        std::printf("Windows process %lu, Linux process %lu\n", program.Id(), unixPid);
    else
        std::printf("Windows process %lu, Linux process not found (no Linux-side figures)\n", program.Id());

    std::wstring classes;
    CountWindows(program.Id(), &classes);
    std::printf("Its windows: %s\n\n", probe::Utf8(classes).c_str());

    Watch watch(program, form, view);
    ClipboardOwner clipboard;
    TypingFigures typing;
    PasteFigures pasting;
    std::vector<Sample> samples;
    const auto start = Clock::now();
    const auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };

    bool running = watch.NextTick("the start");
    PrintSampleHeader();
    samples.push_back(TakeSample(process, program.Id(), unixPid, seconds()));
    PrintSample(samples.back());

    std::size_t nextChar = 0;
    for (std::size_t period = 0; running && period < periods; ++period) {
        const auto periodEnd = start + kSamplePeriod * (period + 1);
        // Each period gets the same share of the stress, so that a leak shows
        // as steady growth from one sample to the next.
        const std::size_t typeTarget = typedTotal * (period + 1) / periods;
        std::size_t pasteLeft = pastedTotal * (period + 1) / periods - pastedTotal * period / periods;
        const PasteWay way = period % 2 == 0 ? PasteWay::Clipboard : PasteWay::ReplaceSel;
        // The last period finishes whatever stress is left, even if it runs over.
        const bool last = period + 1 == periods;
        while (running && (Clock::now() < periodEnd - 1s || (last && nextChar < typedTotal))) {
            const auto ticksLeft = static_cast<std::size_t>(std::max<long long>(
                1, std::chrono::duration_cast<std::chrono::milliseconds>(periodEnd - Clock::now()).count() / 500 - 4));
            if (pasteLeft > 0 && nextChar >= (typeTarget + typedTotal * period / periods) / 2) {
                running = Paste(watch, clipboard, way, pasteLeft, pasting);
                pasteLeft = 0;
            } else if (nextChar < typeTarget) {
                const std::size_t burst = std::min(kBurstLimit, (typeTarget - nextChar + ticksLeft - 1) / ticksLeft);
                running = TypeBurst(watch, nextChar, burst, typing);
            } else {
                running = watch.NextTick("an idle tick");
            }
        }
        if (running && pasteLeft > 0) running = Paste(watch, clipboard, way, pasteLeft, pasting);
        while (running && Clock::now() < periodEnd) std::this_thread::sleep_for(10ms);
        if (!running) break;
        samples.push_back(TakeSample(process, program.Id(), unixPid, seconds()));
        PrintSample(samples.back());
    }
    if (process) CloseHandle(process);

    std::printf("\nFirst sample:\n");
    PrintSampleHeader();
    PrintSample(samples.front());
    std::printf("Last sample:\n");
    PrintSampleHeader();
    PrintSample(samples.back());
    PrintGrowth(samples);

    std::printf(
        "\nStress: typed %zu characters in %zu bursts (%zu seen whole in the view before the next tick); "
        "pasted %zu characters in %zu pastes (%zu arrived whole; slowest %zu ms)\n",
        typing.typed, typing.bursts, typing.landed, pasting.pasted, pasting.pastes, pasting.whole, pasting.longestMs);
    std::printf(
        "Ticks checked: %zu, each replacing the whole text with the expected 680-character frame; "
        "frames skipped between checks: %zu\n",
        watch.Ticks(), watch.Skipped());

    PrintWhatWineReports(samples);

    if (program.Running()) {
        PostMessageW(form, WM_CLOSE, 0, 0);
        const long code = program.WaitForExit();
        if (code != 0)
            Fault("after WM_CLOSE the program " +
                  (code < 0 ? std::string("did not end within 20 s") : "ended with code " + std::to_string(code)));
        else
            std::printf("Closed with WM_CLOSE: exit code 0\n");
    }
    std::printf("Faults: %zu\n", faults.size());
    for (const auto& fault : faults) std::printf("  %s\n", fault.c_str());
    return faults.empty() ? 0 : 1;
}
