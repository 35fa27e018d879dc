// What the terminal backend says of its own, in the program's language.
#pragma once

namespace backend::messages {

// Said on standard error, after the program's name, when it cannot start.
inline constexpr const char* NotATerminal = "%sが端末ではありません";
inline constexpr const char* NoTerminalType = "端末の種類が指定されていません (TERM)";
inline constexpr const char* UnknownTerminal = "端末の種類 %s を開けません";
// The one line of a terminal too small for the window: what it needs, what it has.
inline constexpr const char* TooSmall = "端末が小さすぎます: %s が要ります (今は %s)";
// The same where the locale cannot show Japanese.
inline constexpr const char* TooSmallPlain = "terminal too small: needs %s (now %s)";

}  // namespace backend::messages
