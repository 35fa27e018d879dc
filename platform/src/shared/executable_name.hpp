#pragma once
// The running executable's file name without its folder or extension, as
// the desktops that title a box after it read it: bytes, as the file
// system holds them. Empty where /proc cannot tell.
#include <unistd.h>

#include <cstddef>
#include <string>

namespace backend {

inline std::string ExecutableBaseName() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) return {};
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            break;
        }
        path.resize(path.size() * 2);
    }
    std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t extension = name.rfind('.');
    if (extension != std::string::npos && extension > 0) name.erase(extension);
    return name;
}

}  // namespace backend
