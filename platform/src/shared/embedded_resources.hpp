// The form descriptions the program carries, for the desktops that keep no
// resources in an executable (the page, the terminal): a table the build
// makes from the same list as the Linux build's (src/murkle.gresource.xml),
// so that a form added there reaches every desktop that reads resources by
// name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "resource_name.hpp"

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

// The build's table (embed-resources.cmake beside this file).
EmbeddedResources ProgramResources() noexcept;

// The description stored as `name`, or empty when there is none.
inline std::string_view FindEmbeddedResource(const std::string& name) {
    const std::string wanted = ResourceName(name);
    for (const EmbeddedResource& resource : ProgramResources())
        if (wanted == resource.name) return {resource.data, resource.size};
    return {};
}

}  // namespace backend
