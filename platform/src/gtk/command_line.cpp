// The two options every program on a Linux desktop answers, --help and
// --version: on standard output, and the program ends there, without a
// window. The program itself takes no options; any other argument is left
// alone, as on Windows.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "gtk.hpp"

namespace backend {

namespace {

// The process's own arguments, after its name. The program's entry takes
// none, so they are read where the kernel keeps them.
std::vector<std::string> Arguments() {
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents("/proc/self/cmdline", &contents, &length, nullptr)) return {};
    std::vector<std::string> arguments;
    for (std::string_view rest(contents, length); !rest.empty();) {
        const std::size_t end = rest.find('\0');
        arguments.emplace_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    g_free(contents);
    if (!arguments.empty()) arguments.erase(arguments.begin());
    return arguments;
}

// The version the build gave the executable, which carries it as it carries
// the form description.
std::string Version() {
    GBytes* bytes = g_resources_lookup_data("/version/VERSION", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!bytes) return {};
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string version(data, size);
    g_bytes_unref(bytes);
    while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) version.pop_back();
    return version;
}

std::string Help(const std::string& title) {
    return "Usage: " + title +
           " [--help | --version]\n"
           "Opens a black window of 320 by 240 pixels and fills it with aqua character\n"
           "noise, a fresh frame every 500 milliseconds, until the window is closed.\n"
           "\n"
           "      --help     print this help and exit\n"
           "      --version  print the version and exit\n"
           "\n"
           "Exit status: 0 once the window is closed (or on SIGTERM or SIGHUP);\n"
           "1 when no display can be opened or the connection to it is lost.\n"
           "The manual page murkle(1) says more.\n";
}

// Written whole, or the status says it was not: a help that went nowhere
// (a full disk, a closed pipe) is no success.
[[noreturn]] void PrintAndExit(const std::string& title, const std::string& text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (std::fflush(stdout) != 0 || !written || std::ferror(stdout)) {
        const int error = errno;
        std::fprintf(stderr, "%s: standard output: %s\n", title.c_str(), std::strerror(error ? error : EIO));
        std::exit(EXIT_FAILURE);
    }
    std::exit(EXIT_SUCCESS);
}

}  // namespace

void AnswerCommandLine(const std::string& title) {
    for (const std::string& argument : Arguments()) {
        if (argument == "--") return;
        if (argument == "--help") PrintAndExit(title, Help(title));
        if (argument == "--version") {
            std::string line = title;
            if (const std::string version = Version(); !version.empty()) line += " " + version;
            PrintAndExit(title, line + "\n");
        }
    }
}

}  // namespace backend
