// SysUtils unit: the exception family and text formatting.
#pragma once

#include <initializer_list>
#include <memory>
#include <new>

#include "system.hpp"

// Root of the platform's exceptions. The message is shared and immutable, so
// copying an exception never allocates: an out-of-memory report can travel.
class Exception {
public:
    explicit Exception(AnsiString message);
    virtual ~Exception() = default;

    const AnsiString& Message() const noexcept { return *message_; }

protected:
    explicit Exception(std::shared_ptr<const AnsiString> message) noexcept;

private:
    std::shared_ptr<const AnsiString> message_;
};

class EHeapException : public Exception {
public:
    using Exception::Exception;
};

// Raised by the allocator itself, so it is also a std::bad_alloc: whatever
// expects the standard failure of operator new still gets one.
class EOutOfMemory : public EHeapException, public std::bad_alloc {
public:
    EOutOfMemory() noexcept;
    const char* what() const noexcept override;
};

class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Makes every failed allocation of operator new raise EOutOfMemory.
void InstallOutOfMemoryHandler() noexcept;

// Substitutes each "%s" of the format by the next argument; "%%" is a percent
// sign. Any other directive, or a count that does not match, is an
// EConvertError: a message format is a constant, and a mismatch is a bug.
AnsiString Format(const AnsiString& format, std::initializer_list<AnsiString> args);

// Makes every line break CR LF: a lone LF or a lone CR becomes CR LF.
AnsiString AdjustLineBreaks(const AnsiString& text);
