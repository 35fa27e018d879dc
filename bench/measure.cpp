// Measures what a running murkle-like program costs, from outside, in the same
// Wine session: how soon its window shows and its first frame appears, how
// much CPU it burns while left alone, and how much private memory it holds
// early on and after many ticks. Prints one "key value" line per figure for
// scripts/bench-program.sh to tabulate.
//
//   measure.exe <exe> <window class> [--launches K] [--idle-seconds N] [--ticks T]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host_process.hpp"
#include "probe.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;
using namespace std::chrono_literals;

constexpr auto kTick = 500ms;
constexpr auto kPoll = 1ms;      // fine enough to time startup to a millisecond
constexpr auto kPatience = 20s;  // how long startup may take before we give up

struct Options {
    std::wstring exe;
    std::wstring windowClass;
    int launches = 5;
    int idleSeconds = 60;
    int ticks = 120;
};

bool ParseOptions(int argc, wchar_t** argv, Options& options) {
    if (argc < 3) return false;
    options.exe = argv[1];
    options.windowClass = argv[2];
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::wstring name = argv[i];
        const int value = _wtoi(argv[i + 1]);
        if (value <= 0) return false;
        if (name == L"--launches")
            options.launches = value;
        else if (name == L"--idle-seconds")
            options.idleSeconds = value;
        else if (name == L"--ticks")
            options.ticks = value;
        else
            return false;
    }
    return options.ticks >= 20;
}

// Asks the program's window to close, as the user would; the exit code, or -1.
long Close(probe::Program& program, HWND form) {
    PostMessageW(form, WM_CLOSE, 0, 0);
    return program.WaitForExit(10s);
}

bool PollUntil(const std::function<bool()>& done) {
    return probe::WaitFor(done, std::chrono::duration_cast<std::chrono::milliseconds>(kPatience), kPoll);
}

struct Startup {
    HWND form = nullptr;
    HWND view = nullptr;
    double visibleMs = 0;
    double firstFrameMs = 0;
    Clock::time_point firstFrameAt;
};

bool WaitForStartup(const probe::Program& program, Clock::time_point started, const std::wstring& className,
                    Startup& startup) {
    const auto visible = [&] {
        const auto windows = program.Windows(className.c_str());
        startup.form = windows.empty() ? nullptr : windows.front();
        return startup.form != nullptr;
    };
    if (!PollUntil(visible)) return false;
    startup.visibleMs = Milliseconds(Clock::now() - started).count();
    startup.view = probe::ViewOf(startup.form);
    if (!startup.view) return false;
    if (!PollUntil([&] { return !probe::TextOf(startup.view).empty(); })) return false;
    startup.firstFrameAt = Clock::now();
    startup.firstFrameMs = Milliseconds(startup.firstFrameAt - started).count();
    return true;
}

// The frames the program should show, in order, as the view stores them,
// worked out here apart from the program: the same msvcrt, whose unseeded
// generator is the one seeded with 1; a glyph for each value drawn, the
// value modulo ten, 32 to a line, 20 lines, each line ending CR LF.
class FrameSequence {
public:
    FrameSequence() { std::srand(1); }

    const std::wstring& Next() {
        constexpr wchar_t glyphs[] = L".:_ ;O%/\\?";
        frame_.clear();
        for (int line = 0; line < 20; ++line) {
            for (int column = 0; column < 32; ++column) frame_ += glyphs[std::rand() % 10];
            frame_ += L"\r\n";
        }
        ++count_;
        return frame_;
    }
    int Count() const { return count_; }

private:
    std::wstring frame_;
    int count_ = 0;
};

// Which frame the view shows, counting on from the last one found; 0 if it
// shows none of the next `lookahead` frames.
int FrameShown(FrameSequence& frames, const std::wstring& shown, int lookahead) {
    for (int i = 0; i < lookahead; ++i)
        if (frames.Next() == shown) return frames.Count();
    return 0;
}

// What Wine itself answers about another process (zero, in Wine 8), printed
// beside the Linux figures of host_process.hpp for the record.
double WineReportedCpuMs(HANDLE process) {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) return -1;
    const auto units = [](const FILETIME& time) {
        return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(units(kernel) + units(user)) / 10000.0;  // 100 ns units
}

std::uint64_t WineReportedPrivateKb(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
        return 0;
    return counters.PrivateUsage / 1024;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void Report(const char* key, double value) { std::printf("%s %.1f\n", key, value); }

bool MeasureStartup(const Options& options) {
    std::vector<double> visible, firstFrame;
    for (int launch = 0; launch < options.launches; ++launch) {
        const Clock::time_point started = Clock::now();
        probe::Program program(probe::Launch{options.exe});
        Startup startup;
        if (!WaitForStartup(program, started, options.windowClass, startup)) {
            std::fprintf(stderr, "measure: launch %d did not show a frame\n", launch + 1);
            return false;
        }
        visible.push_back(startup.visibleMs);
        firstFrame.push_back(startup.firstFrameMs);
        Close(program, startup.form);
    }
    Report("visible_ms", Median(visible));
    Report("first_frame_ms", Median(firstFrame));
    Report("visible_ms_min", *std::min_element(visible.begin(), visible.end()));
    Report("first_frame_ms_min", *std::min_element(firstFrame.begin(), firstFrame.end()));
    return true;
}

// One long run, left alone apart from a memory reading and a single look at
// the view at each tick count of interest (midway between two ticks).
bool MeasureRun(const Options& options) {
    const Clock::time_point started = Clock::now();
    probe::Program program(probe::Launch{options.exe});
    Startup startup;
    if (!WaitForStartup(program, started, options.windowClass, startup)) {
        std::fprintf(stderr, "measure: the long run did not show a frame\n");
        return false;
    }
    FrameSequence frames;
    const auto atTick = [&](int tick) { return startup.firstFrameAt + (tick - 1) * kTick + kTick / 2; };
    const unsigned long unixPid = probe::HostProcessOf(options.exe);
    if (unixPid == 0) {
        std::fprintf(stderr, "measure: no Linux process runs the program\n");
        return false;
    }
    // Resident anonymous memory is what the process itself allocated:
    // heaps, stacks, copied-on-write data; file-backed pages are shared code.
    const auto sampleAtTick = [&](int tick, const char* when) {
        std::this_thread::sleep_until(atTick(tick));
        std::printf("rss_anon_kb_%s %lld\n", when, probe::HostStatusKb(unixPid, "RssAnon"));
        std::printf("rss_kb_%s %lld\n", when, probe::HostStatusKb(unixPid, "VmRSS"));
        std::printf("wine_private_kb_%s %llu\n", when,
                    static_cast<unsigned long long>(WineReportedPrivateKb(program.Process())));
        std::printf("ticks_%s %d\n", when, FrameShown(frames, probe::TextOf(startup.view), tick + 10 - frames.Count()));
    };

    const double cpuBefore = probe::HostCpuMs(unixPid);
    const double wineCpuBefore = WineReportedCpuMs(program.Process());
    const auto idleEnd = startup.firstFrameAt + std::chrono::seconds(options.idleSeconds);
    bool idleReported = false;
    const auto reportIdleIfDue = [&](Clock::time_point next) {
        if (idleReported || next < idleEnd) return;
        std::this_thread::sleep_until(idleEnd);
        std::printf("idle_seconds %d\n", options.idleSeconds);
        Report("idle_cpu_ms", probe::HostCpuMs(unixPid) - cpuBefore);
        Report("wine_idle_cpu_ms", WineReportedCpuMs(program.Process()) - wineCpuBefore);
        idleReported = true;
    };
    reportIdleIfDue(atTick(20));
    sampleAtTick(20, "early");
    reportIdleIfDue(atTick(options.ticks));
    sampleAtTick(options.ticks, "late");
    reportIdleIfDue(Clock::time_point::max());
    std::printf("exit_code %ld\n", Close(program, startup.form));
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: measure.exe <exe> <window class> [--launches K] [--idle-seconds N] [--ticks T>=20]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    try {
        if (!MeasureStartup(options)) return 1;
        return MeasureRun(options) ? 0 : 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "measure: %s\n", failure.what());
        return 1;
    }
}
