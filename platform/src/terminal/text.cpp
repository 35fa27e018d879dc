// Text in the terminal: UTF-8 in and out, cells per character, and typing
// into an edit control.
#include <curses.h>

#include <cwchar>
#include <string_view>

#include "terminal.hpp"

namespace backend {

namespace {

// Each code point of UTF-8 `text` to `take` in turn, a byte that is not
// UTF-8 as U+FFFD; whether all of it was UTF-8.
template <typename Take>
bool EachCodePoint(std::string_view text, Take&& take) {
    bool valid = true;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            take(lead);
            ++i;
            continue;
        }
        // The top bits of the lead byte tell how many bytes follow: 0xE3 >> 4 is 0xE, so two more.
        // A stray continuation byte (0x80 to 0xBF) or a lead of 0xF8 and up fits no pattern and
        // gives -1, which skips the loop below.
        int more = (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        char32_t c = more == 1 ? lead & 0x1F : more == 2 ? lead & 0x0F : lead & 0x07;
        std::size_t next = i + 1;
        for (int k = 0; k < more; ++k, ++next) {
            // A sequence cut short, by the end of the text or by a byte that is no continuation,
            // is marked invalid with the same -1.
            if (next >= text.size() || (static_cast<unsigned char>(text[next]) & 0xC0) != 0x80) {
                more = -1;
                break;
            }
            c = (c << 6) | (static_cast<unsigned char>(text[next]) & 0x3F);
        }
        // Overlong forms, surrogates and what lies past Unicode are not text either.
        static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
        // The test of more comes first because it is the index into least. The bytes C0 80 decode
        // to 0, below the 0x80 a two-byte form must reach, and so are refused.
        if (more < 0 || c < least[more] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            take(U'\uFFFD');
            valid = false;
            // Only the lead byte is passed over, so decoding resumes at the very next byte and a
            // valid character after a broken sequence is kept. It also keeps the output to at most
            // one code point per byte, which DecodeInto relies on.
            i += 1;
            continue;
        }
        take(c);
        i = next;
    }
    return valid;
}

}  // namespace

bool DecodeInto(std::string_view text, std::u32string& out) {
    out.resize(text.size());  // never more code points than bytes
    std::size_t count = 0, i = 0;
    // What starts as ASCII (all of a view's every tick) a byte at a time.
    for (; i < text.size() && static_cast<unsigned char>(text[i]) < 0x80; ++i)
        out[count++] = static_cast<unsigned char>(text[i]);
    const bool valid = EachCodePoint(text.substr(i), [&](char32_t c) { out[count++] = c; });
    out.resize(count);
    return valid;
}

std::u32string Decode(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    DecodeInto(text, out);
    return out;
}

// Six bits go into each continuation byte, the rest into the lead: U+3042 becomes E3 81 82.
std::string Encode(const std::u32string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

int CellsOf(char32_t c) {
    if (c < 0x80) return 1;
    const int cells = wcwidth(static_cast<wchar_t>(c));
    // A character the locale does not know still takes a cell, as its stand-in does.
    return cells == 2 ? 2 : 1;
}

namespace {

// Each line break counts as one character: the lines "ab" and "c" give 1 + 3 = 4. There must be at
// least one line, or the subtraction would wrap around.
std::size_t Length(const NativeWindow& edit) {
    std::size_t length = edit.lines.size() - 1;  // the line breaks
    for (const std::u32string& line : edit.lines) length += line.size();
    return length;
}

// A maxLength of zero or less means no limit.
bool Full(const NativeWindow& edit) {
    return edit.maxLength > 0 && Length(edit) >= static_cast<std::size_t>(edit.maxLength);
}

}  // namespace

// Needs edit.row to be the index of an existing line. Keys that move the cursor work in a
// read-only control too; those that change the text are refused.
void TypeInto(NativeWindow& edit, wint_t key, bool isKeyCode) {
    std::u32string& line = edit.lines[edit.row];
    edit.column = std::min(edit.column, line.size());
    if (isKeyCode) {
        switch (key) {
        case KEY_LEFT:
            if (edit.column > 0) {
                --edit.column;
            } else if (edit.row > 0) {
                --edit.row;
                edit.column = edit.lines[edit.row].size();
            }
            break;
        case KEY_RIGHT:
            if (edit.column < line.size()) {
                ++edit.column;
            } else if (edit.row + 1 < edit.lines.size()) {
                ++edit.row;
                edit.column = 0;
            }
            break;
        case KEY_UP:
            if (edit.row > 0) --edit.row;
            break;
        case KEY_DOWN:
            if (edit.row + 1 < edit.lines.size()) ++edit.row;
            break;
        case KEY_HOME:
            edit.column = 0;
            break;
        case KEY_END:
            edit.column = line.size();
            break;
        case KEY_BACKSPACE:
            // Handled as the delete character, whose branch below follows the read-only check.
            TypeInto(edit, 0x7F, false);
            break;
        case KEY_DC:
            if (edit.readOnly) break;
            if (edit.column < line.size()) {
                line.erase(edit.column, 1);
            } else if (edit.row + 1 < edit.lines.size()) {
                // Joining the next line on adds nothing to the length, so the limit is not asked.
                // The erased line lies after this one, so the reference stays good.
                line += edit.lines[edit.row + 1];
                edit.lines.erase(edit.lines.begin() + static_cast<std::ptrdiff_t>(edit.row) + 1);
            }
            break;
        case KEY_ENTER:
            TypeInto(edit, L'\r', false);
            break;
        default:
            break;
        }
        // Looked up afresh, because the row may have changed and line still refers to the old one.
        // Moving from column 8 to a line of 3 characters leaves the cursor at 3, and the 8 is
        // forgotten.
        edit.column = std::min(edit.column, edit.lines[edit.row].size());
        return;
    }
    if (edit.readOnly) return;
    if (key == 0x7F || key == 0x08) {
        if (edit.column > 0) {
            line.erase(--edit.column, 1);
        } else if (edit.row > 0) {
            // Taken before the lines are joined: with "ab" above "cd", the text becomes "abcd" and
            // the cursor stands at 2, between the two parts.
            const std::size_t joined = edit.lines[edit.row - 1].size();
            edit.lines[edit.row - 1] += line;
            edit.lines.erase(edit.lines.begin() + static_cast<std::ptrdiff_t>(edit.row));
            --edit.row;
            edit.column = joined;
        }
        return;
    }
    if (key == L'\r' || key == L'\n') {
        // The break counts towards maxLength as a character does, so a full control takes no new
        // line.
        if (!edit.wantReturns || Full(edit)) return;
        // The tail is copied out before it is cut: "abcd" at column 2 becomes "ab" and "cd". The
        // insertion may move the lines in memory, so line must not be used after it.
        std::u32string rest = line.substr(edit.column);
        line.erase(edit.column);
        edit.lines.insert(edit.lines.begin() + static_cast<std::ptrdiff_t>(edit.row) + 1, std::move(rest));
        ++edit.row;
        edit.column = 0;
        return;
    }
    if (key == L'\t' && !edit.wantTabs) return;
    // Other control characters are no text.
    if ((key < 0x20 && key != L'\t') || key == 0x7F || (key >= 0x80 && key < 0xA0) || Full(edit)) return;
    line.insert(edit.column++, 1, static_cast<char32_t>(key));
}

}  // namespace backend
