// Resource names are upper case, and a form's description is found whatever
// the case the layer asks for.
#pragma once

#include <cctype>
#include <string>

namespace backend {

inline std::string ResourceName(std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace backend
