// The form descriptions the program carries, as a table the build makes from
// src/murkle.gresource.xml (shared/embed-resources.cmake).
#pragma once

#include <cstddef>

namespace backend {

struct EmbeddedResource {
    const char* name;  // upper case
    const char* data;
    std::size_t size;
};

struct EmbeddedResources {
    const EmbeddedResource* first;
    std::size_t count;
    const EmbeddedResource* begin() const noexcept { return first; }
    const EmbeddedResource* end() const noexcept { return first + count; }
};

EmbeddedResources ProgramResources() noexcept;

}  // namespace backend
