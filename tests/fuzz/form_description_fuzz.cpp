// Arbitrary bytes as a form description: first through the parser alone, then
// as the description of a form that is built, ticked once and destroyed.
// Refusing the text with one of the platform's exceptions is the expected
// outcome for most inputs; everything else aborts, so the fuzzer (or the
// corpus replay) reports it: a crash or sanitizer report, an exception of
// another family, a message that breaks its documented shape, or a window or
// timer still alive on the stand-in desktop once the form is gone.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "extctrls.hpp"
#include "fake_desktop.hpp"
#include "form_text.hpp"
#include "forms.hpp"
#include "stdctrls.hpp"

namespace {

using fake_desktop::Desktop;

[[noreturn]] void Finding(const std::string& what, std::string_view input) {
    std::fprintf(stderr, "form description fuzz: %s\n-- input (%zu bytes) --\n%.*s\n-- end of input --\n", what.c_str(),
                 input.size(), static_cast<int>(input.size()), input.data());
    std::abort();
}

// Fields and the event answer to the names the program's own form uses, so
// that its description, and what the fuzzer derives from it, is read to the
// end instead of stopping at the first unknown field.
struct TProbeFormFields {
    TMemo* Memo1 = nullptr;
    TTimer* Timer1 = nullptr;
};

class TProbeForm : public TProbeFormFields, public TForm {
public:
    explicit TProbeForm(TComponent* Owner)
        : TForm(Owner, "TForm1",
                TPublished()
                    .Field("Memo1", Memo1)
                    .Field("Timer1", Timer1)
                    .Method("Timer1Timer", this, &TProbeForm::Timer1Timer)) {}

    // What the program does on a tick, minus the noise: the description
    // decides whether there is a memo to write to.
    void Timer1Timer(TObject*) {
        if (Memo1)
            Memo1->Lines->SetText(
                "tick\nt\x01"
                "ck\r\n");
    }
};

// Where the stand-in desktop hands what a timer tick raised.
class TickFailures : public backend::ApplicationEvents {
public:
    void Failed(std::exception_ptr failure) noexcept override { failure_ = failure; }
    std::exception_ptr Take() noexcept { return std::exchange(failure_, nullptr); }

private:
    std::exception_ptr failure_;
};

bool StartsWithLineNumber(const std::string& message, std::string_view input) {
    // "N 行目: cause", N a line of the input (counted from 1).
    std::size_t digits = 0;
    long long line = 0;
    while (digits < message.size() && message[digits] >= '0' && message[digits] <= '9') {
        line = line * 10 + (message[digits] - '0');
        if (++digits > 9) return false;
    }
    constexpr std::string_view marker = " 行目: ";
    if (digits == 0 || message.compare(digits, marker.size(), marker) != 0) return false;
    if (message.size() == digits + marker.size()) return false;  // no cause
    long long lines = 1;
    for (char c : input) lines += c == '\n';
    return line >= 1 && line <= lines;
}

void CheckMessage(const Exception& failure, std::string_view input) {
    const std::string& message = failure.Message();
    if (message.empty()) Finding("a failure with an empty message", input);
    if (dynamic_cast<const EParserError*>(&failure) && !StartsWithLineNumber(message, input))
        Finding("a parser error that does not start with a line of the input: " + message, input);
    if (dynamic_cast<const EReadError*>(&failure) && message.find(" の読み込み中のエラー : ") == std::string::npos)
        Finding("a read error that names no component: " + message, input);
}

// The parser alone: it accepts the text or raises EParserError, nothing else.
std::optional<std::string> ParseAlone(std::string_view input) {
    try {
        ParseFormText(input);
        return std::nullopt;
    } catch (const EParserError& failure) {
        CheckMessage(failure, input);
        return failure.Message();
    } catch (const Exception& failure) {
        Finding("the parser raised something other than EParserError: " + failure.Message(), input);
    }
}

void BuildForm(std::string_view input, const std::optional<std::string>& parseFailure) {
    TickFailures tickFailures;
    Desktop().failures = &tickFailures;
    bool built = false;
    try {
        TProbeForm form(nullptr);
        built = true;
        fake_desktop::Tick();
        if (std::exception_ptr failure = tickFailures.Take()) {
            try {
                std::rethrow_exception(failure);
            } catch (const Exception& known) {
                CheckMessage(known, input);
            } catch (...) {
                Finding("a timer tick raised an exception outside the platform's family", input);
            }
        }
    } catch (const Exception& failure) {
        CheckMessage(failure, input);
        // Reading parses the same text first: it must fail there the same way.
        const bool parserError = dynamic_cast<const EParserError*>(&failure) != nullptr;
        if (parseFailure && !input.empty() && failure.Message() != *parseFailure)
            Finding("the parser refused the text with \"" + *parseFailure + "\" but the form with \"" +
                        failure.Message() + "\"",
                    input);
        if (!parseFailure && parserError)
            Finding("the parser accepted the text but the form raised: " + failure.Message(), input);
    }
    if (built && parseFailure) Finding("a form was built from text the parser refuses", input);
    Desktop().failures = nullptr;
    if (!Desktop().windows.empty()) Finding("native windows left behind", input);
    if (!Desktop().timers.empty()) Finding("timers left running", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    fake_desktop::Reset();
    Application->Initialize();
    Desktop().resources["TFORM1"] = input;
    BuildForm(input, ParseAlone(input));
    return 0;
}
