/*
 * Converts between UTF-8 and UTF-16 in two passes: a call without a buffer measures, a second
 * fills a string of that size.
 */
#include "win32.hpp"

namespace backend {

std::wstring Widen(const std::string& utf8) {
    // The conversion call fails on a zero length.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(const wchar_t* utf16, std::size_t length) {
    if (length == 0) return {};
    const int size = static_cast<int>(length);
    // With the size passed explicitly, embedded NULs survive and no terminator is counted.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16, size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16, size, narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

}  // namespace backend
