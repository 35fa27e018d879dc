/*
 * Gives exceptions their shared message text, turns a failed allocation into an exception and
 * offers two string helpers. InstallOutOfMemoryHandler has to run before a failing new ends in
 * EOutOfMemory. Format reports directives and arguments that do not match with EConvertError,
 * whose text it builds by calling itself.
 */
#include "sysutils.hpp"

#include "messages.hpp"

namespace {

// Made at start-up, while memory is plentiful, so that reporting its
// exhaustion never needs any.
const std::shared_ptr<const AnsiString> outOfMemoryMessage = std::make_shared<const AnsiString>(messages::OutOfMemory);

// operator new calls its handler again and again until memory is found, so one that frees nothing
// has to throw.
[[noreturn]] void RaiseOutOfMemory() { throw EOutOfMemory(); }

}  // namespace

Exception::Exception(AnsiString message) : message_(std::make_shared<const AnsiString>(std::move(message))) {}

Exception::Exception(std::shared_ptr<const AnsiString> message) noexcept : message_(std::move(message)) {}

EOutOfMemory::EOutOfMemory() noexcept : EHeapException(outOfMemoryMessage) {}

const char* EOutOfMemory::what() const noexcept { return Message().c_str(); }

void InstallOutOfMemoryHandler() noexcept { std::set_new_handler(RaiseOutOfMemory); }

// messages::BadFormat must itself take exactly one argument through %s, or reporting an error
// would recurse without end.
AnsiString Format(const AnsiString& format, std::initializer_list<AnsiString> args) {
    AnsiString out;
    out.reserve(format.size());
    const auto* next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        // A lone % at the very end yields '\0' here and so ends in the error below.
        const char directive = i + 1 < format.size() ? format[i + 1] : '\0';
        ++i;
        if (directive == '%') {
            out += '%';
        } else if (directive == 's' && next != args.end()) {
            out += *next++;
        } else {
            throw EConvertError(Format(messages::BadFormat, {format}));
        }
    }
    if (next != args.end()) throw EConvertError(Format(messages::BadFormat, {format}));
    return out;
}

AnsiString AdjustLineBreaks(const AnsiString& text) {
    AnsiString out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}
