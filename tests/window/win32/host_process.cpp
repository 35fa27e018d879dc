/*
 * Finds the Linux process behind a Wine program by walking /proc, and reads its memory and CPU
 * figures from the text files there. A caller first gets a pid from HostProcessOf, then hands it
 * to HostStatusKb or HostCpuMs; these read afresh on each call and share no state. ReadHostFile
 * does the reading for all of them, and its empty answer for an unreadable file ends as no match,
 * -1 or 0, so a process that exits midway raises no error.
 */
#include "host_process.hpp"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <vector>

namespace probe {

namespace {

std::wstring ProcPath(unsigned long pid, const wchar_t* entry) {
    return L"Z:\\proc\\" + std::to_wstring(pid) + L"\\" + entry;
}

// The fields of /proc/<pid>/stat after the command name, which may hold
// spaces: fields[0] is field 3 of proc(5).
std::vector<std::string> StatFields(unsigned long pid) {
    const std::string stat = ReadHostFile(ProcPath(pid, L"stat"));
    std::vector<std::string> fields;
    // The name may itself hold ')', so the last one ends it: in "7 (a b) S 1" it is at 6, and
    // fields start at 8 with "S".
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return fields;
    for (std::size_t at = nameEnd + 2; at < stat.size();) {
        const std::size_t end = std::min(stat.find(' ', at), stat.size());
        fields.push_back(stat.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

// `number` counts as proc(5) does, from 3 up: 14 reads fields[11]. A missing field gives 0.
std::uint64_t StatField(const std::vector<std::string>& fields, int number) {
    const std::size_t index = static_cast<std::size_t>(number - 3);
    return index < fields.size() ? std::strtoull(fields[index].c_str(), nullptr, 10) : 0;
}

// NAME's value in an environment block of NUL-separated "NAME=value" lines.
std::string Variable(const std::string& environment, const std::string& name) {
    const std::string key = name + "=";
    for (std::size_t at = 0; at < environment.size();) {
        const std::size_t end = std::min(environment.find('\0', at), environment.size());
        // Compared only where an entry starts and with the "=", so a longer name that contains
        // this one cannot match.
        if (environment.compare(at, key.size(), key) == 0)
            return environment.substr(at + key.size(), end - at - key.size());
        at = end + 1;
    }
    return {};
}

std::wstring Normalised(std::wstring path) {
    for (wchar_t& c : path) c = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(c));
    return path;
}

}  // namespace

std::string ReadHostFile(const std::wstring& path) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string content;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) content.append(buffer, got);
    CloseHandle(file);
    return content;
}

unsigned long HostProcessOf(const std::wstring& exe) {
    // Wine processes inherit the Linux environment of their session, so the
    // prefix tells ours apart from another session's copy of the same program.
    const std::string prefix = Variable(ReadHostFile(L"Z:\\proc\\self\\environ"), "WINEPREFIX");
    const std::wstring wanted = Normalised(exe);
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &entry);
    if (search == INVALID_HANDLE_VALUE) return 0;
    unsigned long newest = 0;
    std::uint64_t newestStart = 0;
    do {
        wchar_t* end = nullptr;
        const unsigned long pid = std::wcstoul(entry.cFileName, &end, 10);
        // Skips entries that are not wholly a number, such as "self".
        if (pid == 0 || *end != L'\0') continue;
        const std::string program = ReadHostFile(ProcPath(pid, L"cmdline")).c_str();  // argv[0]
        if (Normalised(std::wstring(program.begin(), program.end())) != wanted) continue;
        if (Variable(ReadHostFile(ProcPath(pid, L"environ")), "WINEPREFIX") != prefix) continue;
        // Field 22 is the start time since boot; pids get reused, so the highest need not be the
        // newest.
        const std::uint64_t start = StatField(StatFields(pid), 22);
        if (newest == 0 || start > newestStart) {
            newest = pid;
            newestStart = start;
        }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return newest;
}

long long HostStatusKb(unsigned long pid, const char* field) {
    // The added newline lets the first line match too, while `field` is found only at a line's
    // start.
    const std::string status = "\n" + ReadHostFile(ProcPath(pid, L"status"));
    const std::string key = std::string("\n") + field + ":";
    const std::size_t at = status.find(key);
    return at == std::string::npos ? -1 : std::strtoll(status.c_str() + at + key.size(), nullptr, 10);
}

double HostCpuMs(unsigned long pid) {
    // Clock ticks of 1/100 s: USER_HZ, which Linux fixes at 100 on x86.
    constexpr double msPerTick = 10.0;
    const std::vector<std::string> fields = StatFields(pid);
    // User (14) plus system (15) ticks from one reading: 25 and 5 make 300 ms.
    return static_cast<double>(StatField(fields, 14) + StatField(fields, 15)) * msPerTick;
}

}  // namespace probe
