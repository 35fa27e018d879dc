// The Linux side of a program that Wine runs. Wine 8 answers zero for
// another process's CPU time (GetProcessTimes) and private bytes
// (PrivateUsage), and for its GUI object and handle counts; Linux knows the
// first two. Every Wine process is a Linux process, and drive Z: maps the
// root, /proc included.
#pragma once

#include <string>

namespace probe {

// The whole of a file of the Linux side (/proc files report no size, so it
// reads to the end); empty if it cannot be read.
std::string ReadHostFile(const std::wstring& path);

// The newest Linux process of our Wine prefix whose argv[0] is `exe`, the
// Windows path it was started by (compared without regard to case or to the
// direction of slashes); 0 if there is none.
unsigned long HostProcessOf(const std::wstring& exe);

// A "Name:   123 kB" line of /proc/<pid>/status, in kB; -1 if there is none.
long long HostStatusKb(unsigned long pid, const char* field);

// User plus system CPU time of all its threads so far, in milliseconds.
double HostCpuMs(unsigned long pid);

}  // namespace probe
