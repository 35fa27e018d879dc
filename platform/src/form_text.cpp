/*
 * Turns the text of a form into a tree of FormObject by recursive descent. Parser keeps a position
 * and a line count; Object reads a header, then properties and nested objects up to the closing
 * word, and Value chooses a reader by the first character of a literal. Nested objects and joined
 * strings need longer lookahead, so there position and line are saved and put back. A mistake
 * raises EParserError through Fail with the current line, and no partial tree is returned.
 */
#include "form_text.hpp"

#include <cstdint>
#include <limits>

#include "messages.hpp"

namespace {

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Writes one code point as one to four bytes, six bits in each trailing byte. For example 65325,
// which is 0xFF2D, takes three: 0xEF, 0xBC, 0xAD.
void AppendUtf8(AnsiString& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    FormObject Document() {
        SkipBlanks();
        FormObject root = Object(1);
        SkipBlanks();
        if (pos_ < text_.size()) Fail(messages::TrailingText);
        return root;
    }

private:
    [[noreturn]] void Fail(const AnsiString& cause) const {
        throw EParserError(Format(messages::ParseError, {std::to_string(line_), cause}));
    }
    [[noreturn]] void Expect(const char* what) const {
        if (pos_ >= text_.size()) Fail(messages::UnexpectedEnd);
        Fail(Format(messages::Expected, {what}));
    }

    // The end of the text reads as a zero character, which starts no token, so loops that test
    // Peek stop there. A real zero byte looks the same, which is why AtEnd exists beside it.
    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    bool AtEnd() const { return pos_ >= text_.size(); }

    void SkipBlanks() {
        while (!AtEnd()) {
            const char c = text_[pos_];
            // Lines are counted here alone. That is enough because no other method moves past a
            // line break: inside quotes one is an error.
            if (c == '\n') ++line_;
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
            ++pos_;
        }
    }

    AnsiString Identifier(const char* what) {
        SkipBlanks();
        if (!IsIdentStart(Peek())) Expect(what);
        const std::size_t start = pos_;
        while (IsIdentChar(Peek())) ++pos_;
        return AnsiString(text_.substr(start, pos_ - start));
    }

    AnsiString DottedIdentifier() {
        AnsiString name = Identifier("identifier");
        while (Peek() == '.') {
            ++pos_;
            // Tested before Identifier is called, since that skips blanks and would accept a space
            // after the dot.
            if (!IsIdentStart(Peek())) Expect("identifier");
            name += '.';
            name += Identifier("identifier");
        }
        return name;
    }

    void Symbol(char c) {
        SkipBlanks();
        if (Peek() != c) Expect(AnsiString(1, c).c_str());
        ++pos_;
    }

    FormObject Object(int depth) {
        // The root has depth 1, so 32 levels are read and the 33rd fails.
        if (depth > MaxFormNesting) Fail(messages::NestingTooDeep);
        SkipBlanks();
        FormObject object;
        object.line = line_;
        if (!SameText(Identifier("object"), "object")) Fail(Format(messages::Expected, {"object"}));
        object.name = Identifier("name");
        Symbol(':');
        object.className = Identifier("class name");
        for (;;) {
            SkipBlanks();
            if (AtEnd()) Fail(messages::UnexpectedEnd);
            const std::size_t mark = pos_;
            const int markLine = line_;
            const AnsiString word = DottedIdentifier();
            // Both words are tested, in any case, before a property is assumed, so neither can
            // stand alone as a property name.
            if (SameText(word, "end")) return object;
            if (SameText(word, "object")) {
                // Goes back to the start of the word, because the nested call reads the keyword
                // itself.
                pos_ = mark;
                line_ = markLine;
                object.children.push_back(Object(depth + 1));
                continue;
            }
            FormProperty property;
            property.name = word;
            property.line = markLine;
            Symbol('=');
            property.value = Value();
            object.properties.push_back(std::move(property));
        }
    }

    TPropertyValue Value() {
        SkipBlanks();
        const char c = Peek();
        if (c == '\'' || c == '#') return TPropertyValue::String(StringValue());
        if (c == '[') return TPropertyValue::Set(SetValue());
        if (c == '-' || c == '+' || IsDigit(c)) return TPropertyValue::Integer(IntegerValue());
        if (IsIdentStart(c)) return TPropertyValue::Identifier(DottedIdentifier());
        if (AtEnd()) Fail(messages::UnexpectedEnd);
        Fail(messages::UnexpectedChar);
    }

    std::int64_t IntegerValue() {
        bool negative = false;
        if (Peek() == '-' || Peek() == '+') negative = text_[pos_++] == '-';
        if (!IsDigit(Peek())) Expect("number");
        // Accumulate negatively so that the most negative value fits too.
        std::int64_t value = 0;
        constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
        while (IsDigit(Peek())) {
            const int digit = text_[pos_++] - '0';
            // Tested before the multiplication, which must not overflow. With digit 8 the bound is
            // -922337203685477580, and that value is let through to become exactly the lowest;
            // with digit 9 the bound is -922337203685477579, so the same value fails.
            if (value < (lowest + digit) / 10) Fail(messages::NumberTooLarge);
            value = value * 10 - digit;
        }
        // Refuses 12px or 1.5 as a whole; otherwise the rest would be read as the start of the
        // next property.
        if (IsIdentChar(Peek()) || Peek() == '.') Fail(messages::UnexpectedChar);
        if (!negative) {
            // The lowest value has no positive counterpart, so negating it would overflow.
            if (value == lowest) Fail(messages::NumberTooLarge);
            value = -value;
        }
        return value;
    }

    // Quoted runs and #code characters, side by side; '+' joins continued lines.
    AnsiString StringValue() {
        AnsiString out;
        std::uint32_t pendingHigh = 0;  // a high surrogate waiting for its low half
        for (;;) {
            const char c = Peek();
            if (c == '\'') {
                if (pendingHigh) Fail(messages::InvalidCharCode);
                ++pos_;
                for (;;) {
                    if (AtEnd() || Peek() == '\n' || Peek() == '\r') Fail(messages::UnterminatedString);
                    const char d = text_[pos_++];
                    // Two quotes in a row stand for one, so 'it''s' gives it's. A quote followed
                    // by anything else ends the run.
                    if (d == '\'') {
                        if (Peek() != '\'') break;
                        ++pos_;
                    }
                    out += d;
                }
            } else if (c == '#') {
                ++pos_;
                if (!IsDigit(Peek())) Expect("number");
                std::uint32_t code = 0;
                while (IsDigit(Peek())) {
                    code = code * 10 + static_cast<std::uint32_t>(text_[pos_++] - '0');
                    // Tested after each digit, so code reaches at most 655359 before it is refused
                    // and cannot overflow.
                    if (code > 0xFFFF) Fail(messages::InvalidCharCode);
                }
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (pendingHigh) Fail(messages::InvalidCharCode);
                    pendingHigh = code;
                    // Half a pair is not a character, so nothing is written yet. The next piece
                    // must be its low half, possibly after a '+'; anything else fails.
                    continue;
                }
                if (code >= 0xDC00 && code <= 0xDFFF) {
                    if (!pendingHigh) Fail(messages::InvalidCharCode);
                    // For example #55357#56832 is 0xD83D and 0xDE00, which gives 0x10000 + (0x3D
                    // << 10) + 0x200 = 0x1F600.
                    code = 0x10000 + ((pendingHigh - 0xD800) << 10) + (code - 0xDC00);
                    pendingHigh = 0;
                } else if (pendingHigh) {
                    Fail(messages::InvalidCharCode);
                }
                AppendUtf8(out, code);
            } else {
                const std::size_t mark = pos_;
                const int markLine = line_;
                SkipBlanks();
                if (Peek() == '+') {
                    ++pos_;
                    SkipBlanks();
                    if (Peek() != '\'' && Peek() != '#') Expect("string");
                    continue;
                }
                // The string ended without a '+', so the blanks are given back and a failure below
                // reports the line the string ended on.
                pos_ = mark;
                line_ = markLine;
                if (pendingHigh) Fail(messages::InvalidCharCode);
                return out;
            }
        }
    }

    std::vector<AnsiString> SetValue() {
        Symbol('[');
        std::vector<AnsiString> members;
        SkipBlanks();
        if (Peek() == ']') {
            ++pos_;
            return members;
        }
        for (;;) {
            // Reached at the start and after each comma, so a name must follow a comma: [a,] fails
            // although [] is accepted.
            members.push_back(Identifier("identifier"));
            SkipBlanks();
            if (Peek() == ']') {
                ++pos_;
                return members;
            }
            Symbol(',');
        }
    }

    // A view of the caller's text, which must outlive the parser.
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace

FormObject ParseFormText(std::string_view text) { return Parser(text).Document(); }
