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
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;
using namespace std::chrono_literals;

constexpr auto kTick = 500ms;
constexpr auto kPoll = 1ms;        // fine enough to time startup to a millisecond
constexpr auto kPatience = 20s;    // how long startup may take before we give up

struct HandleCloser {
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

struct SearchCloser {
    void operator()(HANDLE search) const noexcept { FindClose(search); }
};
using Search = std::unique_ptr<std::remove_pointer_t<HANDLE>, SearchCloser>;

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
        if (name == L"--launches") options.launches = value;
        else if (name == L"--idle-seconds") options.idleSeconds = value;
        else if (name == L"--ticks") options.ticks = value;
        else return false;
    }
    return options.ticks >= 20;
}

// A started program; ended on destruction if it is still running.
class Program {
public:
    explicit Program(const std::wstring& exe) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::wstring commandLine = L"\"" + exe + L"\"";
        PROCESS_INFORMATION info{};
        started_ = Clock::now();
        if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &info))
            return;
        process_.reset(info.hProcess);
        CloseHandle(info.hThread);
        id_ = info.dwProcessId;
    }
    ~Program() {
        if (process_ && Running()) {
            TerminateProcess(process_.get(), 1);
            WaitForSingleObject(process_.get(), 5000);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return process_ != nullptr; }
    bool Running() const { return WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }
    HANDLE Process() const { return process_.get(); }
    DWORD Id() const { return id_; }
    Clock::time_point StartedAt() const { return started_; }

    // Asks its window to close, as the user would; the exit code, or -1.
    long Close(HWND form) {
        PostMessageW(form, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process_.get(), 10000) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(process_.get(), &code);
        return static_cast<long>(code);
    }

private:
    Handle process_;
    DWORD id_ = 0;
    Clock::time_point started_;
};

struct WindowSearch {
    DWORD processId;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM searchAddress) {
    auto& search = *reinterpret_cast<WindowSearch*>(searchAddress);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (owner != search.processId || !IsWindowVisible(window) || lstrcmpW(name, search.className) != 0) return TRUE;
    search.found = window;
    return FALSE;
}

HWND VisibleWindow(const Program& program, const std::wstring& className) {
    WindowSearch search{program.Id(), className.c_str(), nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The text of another process's EDIT: only WM_GETTEXT crosses the boundary.
std::wstring ViewText(HWND view) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(view, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(view, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                        &copied);
    text.resize(std::min<std::size_t>(copied, length));
    return text;
}

template <typename Condition>
bool PollUntil(Condition done) {
    const auto limit = Clock::now() + kPatience;
    while (!done()) {
        if (Clock::now() > limit) return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

struct Startup {
    HWND form = nullptr;
    HWND view = nullptr;
    double visibleMs = 0;
    double firstFrameMs = 0;
    Clock::time_point firstFrameAt;
};

bool WaitForStartup(const Program& program, const std::wstring& className, Startup& startup) {
    if (!PollUntil([&] { return (startup.form = VisibleWindow(program, className)) != nullptr; })) return false;
    startup.visibleMs = Milliseconds(Clock::now() - program.StartedAt()).count();
    startup.view = FindWindowExW(startup.form, nullptr, L"EDIT", nullptr);
    if (!startup.view) return false;
    if (!PollUntil([&] { return !ViewText(startup.view).empty(); })) return false;
    startup.firstFrameAt = Clock::now();
    startup.firstFrameMs = Milliseconds(startup.firstFrameAt - program.StartedAt()).count();
    return true;
}

// The frames the program should show, in order, as the view stores them:
// unseeded rand() gives every fresh process the same sequence.
class FrameSequence {
public:
    const std::wstring& Next() {
        frame_.clear();
        for (int line = 0; line < 20; ++line) {
            for (int column = 0; column < 32; ++column) frame_ += L".:_ ;O%/\\?"[std::rand() % 10];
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

// What Wine 8 answers about another process: GetProcessTimes gives zero CPU
// time and K32GetProcessMemoryInfo a zero PrivateUsage (its WorkingSetSize is
// the real VmRSS). So the figures come from Linux itself: every Wine process
// is a Linux process, and Z: maps the root, /proc included.
std::string ReadWholeFile(const std::wstring& path) {
    const HANDLE opened =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return {};
    const Handle file(opened);
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    return text;
}

std::wstring ProcPath(unsigned long unixPid, const wchar_t* entry) {
    return L"Z:\\proc\\" + std::to_wstring(unixPid) + L"\\" + entry;
}

// The fields of /proc/<pid>/stat after the command name, which may hold spaces.
std::vector<std::string> StatFields(unsigned long unixPid) {
    const std::string stat = ReadWholeFile(ProcPath(unixPid, L"stat"));
    std::vector<std::string> fields;
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return fields;
    std::size_t at = nameEnd + 2;
    while (at < stat.size()) {
        const std::size_t end = std::min(stat.find(' ', at), stat.size());
        fields.push_back(stat.substr(at, end - at));
        at = end + 1;
    }
    return fields;  // fields[0] is the state, field 3 of proc(5)
}

std::uint64_t StatField(const std::vector<std::string>& fields, int number) {
    const std::size_t index = static_cast<std::size_t>(number - 3);
    return index < fields.size() ? std::strtoull(fields[index].c_str(), nullptr, 10) : 0;
}

// The Linux process Wine runs `exe` in: its argv[0] is the Windows path it was
// started by. The newest such, should an older one still linger.
unsigned long UnixPidOf(const std::wstring& exe) {
    WIN32_FIND_DATAW entry;
    const HANDLE first = FindFirstFileW(L"Z:\\proc\\*", &entry);
    if (first == INVALID_HANDLE_VALUE) return 0;
    const Search search(first);
    unsigned long newest = 0;
    std::uint64_t newestStart = 0;
    do {
        wchar_t* end = nullptr;
        const unsigned long pid = std::wcstoul(entry.cFileName, &end, 10);
        if (pid == 0 || *end != L'\0') continue;
        const std::string commandLine = ReadWholeFile(ProcPath(pid, L"cmdline"));
        const std::string program(commandLine.c_str());  // argv[0]
        const std::wstring wideProgram(program.begin(), program.end());
        if (lstrcmpiW(wideProgram.c_str(), exe.c_str()) != 0) continue;
        const std::uint64_t start = StatField(StatFields(pid), 22);
        if (newest == 0 || start > newestStart) {
            newest = pid;
            newestStart = start;
        }
    } while (FindNextFileW(search.get(), &entry));
    return newest;
}

// User plus system time of all its threads, in clock ticks of 1/100 s
// (USER_HZ, which Linux fixes at 100 on x86).
constexpr double kMsPerClockTick = 10.0;

double CpuMs(unsigned long unixPid) {
    const std::vector<std::string> fields = StatFields(unixPid);
    return static_cast<double>(StatField(fields, 14) + StatField(fields, 15)) * kMsPerClockTick;
}

double WineReportedCpuMs(HANDLE process) {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) return -1;
    const auto units = [](const FILETIME& time) {
        return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(units(kernel) + units(user)) / 10000.0;  // 100 ns units
}

// A line "Name:   123 kB" of /proc/<pid>/status.
std::uint64_t StatusKb(unsigned long unixPid, const char* name) {
    const std::string status = ReadWholeFile(ProcPath(unixPid, L"status"));
    const std::string key = std::string("\n") + name + ":";
    const std::size_t at = status.find(key);
    return at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + key.size(), nullptr, 10);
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
        Program program(options.exe);
        Startup startup;
        if (!program.Started() || !WaitForStartup(program, options.windowClass, startup)) {
            std::fprintf(stderr, "measure: launch %d did not show a frame\n", launch + 1);
            return false;
        }
        visible.push_back(startup.visibleMs);
        firstFrame.push_back(startup.firstFrameMs);
        program.Close(startup.form);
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
    Program program(options.exe);
    Startup startup;
    if (!program.Started() || !WaitForStartup(program, options.windowClass, startup)) {
        std::fprintf(stderr, "measure: the long run did not show a frame\n");
        return false;
    }
    FrameSequence frames;
    const auto atTick = [&](int tick) { return startup.firstFrameAt + (tick - 1) * kTick + kTick / 2; };
    const unsigned long unixPid = UnixPidOf(options.exe);
    if (unixPid == 0) {
        std::fprintf(stderr, "measure: no Linux process runs the program\n");
        return false;
    }
    // Resident anonymous memory is what the process itself allocated:
    // heaps, stacks, copied-on-write data; file-backed pages are shared code.
    const auto sampleAtTick = [&](int tick, const char* when) {
        std::this_thread::sleep_until(atTick(tick));
        std::printf("rss_anon_kb_%s %llu\n", when, static_cast<unsigned long long>(StatusKb(unixPid, "RssAnon")));
        std::printf("rss_kb_%s %llu\n", when, static_cast<unsigned long long>(StatusKb(unixPid, "VmRSS")));
        std::printf("wine_private_kb_%s %llu\n", when,
                    static_cast<unsigned long long>(WineReportedPrivateKb(program.Process())));
        std::printf("ticks_%s %d\n", when, FrameShown(frames, ViewText(startup.view), tick + 10 - frames.Count()));
    };

    const double cpuBefore = CpuMs(unixPid);
    const double wineCpuBefore = WineReportedCpuMs(program.Process());
    const auto idleEnd = startup.firstFrameAt + std::chrono::seconds(options.idleSeconds);
    bool idleReported = false;
    const auto reportIdleIfDue = [&](Clock::time_point next) {
        if (idleReported || next < idleEnd) return;
        std::this_thread::sleep_until(idleEnd);
        std::printf("idle_seconds %d\n", options.idleSeconds);
        Report("idle_cpu_ms", CpuMs(unixPid) - cpuBefore);
        Report("wine_idle_cpu_ms", WineReportedCpuMs(program.Process()) - wineCpuBefore);
        idleReported = true;
    };
    reportIdleIfDue(atTick(20));
    sampleAtTick(20, "early");
    reportIdleIfDue(atTick(options.ticks));
    sampleAtTick(options.ticks, "late");
    reportIdleIfDue(Clock::time_point::max());
    std::printf("exit_code %ld\n", program.Close(startup.form));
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
    if (!MeasureStartup(options)) return 1;
    return MeasureRun(options) ? 0 : 1;
}
