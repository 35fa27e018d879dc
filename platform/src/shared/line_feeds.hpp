// Line breaks as the desktops' own text views keep them, and a typed Return
// gives: line feeds. The layer may hand over any of the three breaks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace backend {

// `text` with each CR LF and each lone CR made a line feed.
inline std::string WithLineFeeds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

// How many lines `text` has: one more than its line breaks, of any form.
inline int LineCount(std::string_view text) {
    int lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
    return lines;
}

}  // namespace backend
