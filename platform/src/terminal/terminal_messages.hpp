// What the terminal backend says of its own, in the program's language.
#pragma once

namespace backend::messages {

// Said on standard error, after the program's name, when it cannot start.
inline constexpr const char* NotATerminal = "%sが端末ではありません";
inline constexpr const char* NoTerminalType = "端末の種類が指定されていません (TERM)";
inline constexpr const char* UnknownTerminal = "端末の種類 %s を開けません";
// The one line of a terminal too small for the window, short enough for one
// of 20 columns: the columns and lines the window needs.
inline constexpr const char* TooSmall = "小さすぎます (%s)";
// The same where the locale cannot show Japanese.
inline constexpr const char* TooSmallPlain = "too small (%s)";

}  // namespace backend::messages
