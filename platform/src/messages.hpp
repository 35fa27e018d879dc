// Every text that the platform itself can show, in one place.
#pragma once

namespace messages {

inline constexpr const char* OutOfMemory = "メモリが足りません";
inline constexpr const char* NoTimers = "タイマーを取得できません";
inline constexpr const char* MemoTooLarge = "文字列の大きさが メモ の制限を越えました";
inline constexpr const char* WindowNotCreated = "ウィンドウを作成できません";
inline constexpr const char* WindowNotShown = "ウィンドウを表示できません";
// Where no box can be shown: written to standard error, after the program's name.
inline constexpr const char* NoDisplay = "ディスプレイ %s を開けません";
inline constexpr const char* NoDisplayNamed = "ディスプレイが指定されていません";
// A display is named, but GDK cannot try it: GDK_BACKEND names no backend GDK
// has, or leaves out the named displays' kind, or Wayland has no runtime folder.
inline constexpr const char* NoDisplayBackend = "GDK_BACKEND=%s に使えるバックエンドがありません";
inline constexpr const char* DisplayLeftOut = "GDK_BACKEND=%s のため、ディスプレイ %s を開けません";
inline constexpr const char* NoRuntimeFolder = "XDG_RUNTIME_DIR が指定されていないため、ディスプレイ %s を開けません";
inline constexpr const char* DisplayLost = "ディスプレイ %s との接続が切れました";

// Reading a form description: component name, separator, property, cause.
inline constexpr const char* ReadError = "%s%s%s の読み込み中のエラー : %s";
inline constexpr const char* ReadErrorSeparator = "->";
inline constexpr const char* ResourceNotFound = "リソース %s が見つかりません";
inline constexpr const char* ClassNotFound = "クラス %s が見つかりません";
inline constexpr const char* RootClassMismatch = "フォーム %s の記述ではありません";
inline constexpr const char* UnknownProperty = "プロパティ %s は存在しません";
inline constexpr const char* InvalidPropertyValue = "プロパティ値が無効です";
inline constexpr const char* MethodNotFound = "メソッド %s が見つかりません";
inline constexpr const char* FieldTypeMismatch = "フィールド %s の型が一致しません";
inline constexpr const char* FieldNotFound = "フィールド %s のコンポーネントが見つかりません";
inline constexpr const char* DuplicateName = "名前 %s はすでに使われています";
inline constexpr const char* NotAParent = "%s は子コントロールを持てません";

// Parsing the text of a form description: line number, cause.
inline constexpr const char* ParseError = "%s 行目: %s";
inline constexpr const char* UnterminatedString = "文字列が閉じていません";
inline constexpr const char* UnexpectedChar = "予期しない文字があります";
inline constexpr const char* UnexpectedEnd = "記述が途中で終わっています";
inline constexpr const char* Expected = "%s が必要です";
inline constexpr const char* NumberTooLarge = "数値が大きすぎます";
inline constexpr const char* InvalidCharCode = "文字コードが無効です";
inline constexpr const char* NestingTooDeep = "入れ子が深すぎます";
inline constexpr const char* TrailingText = "end の後に余分な記述があります";

inline constexpr const char* BadFormat = "書式 '%s' が無効です";

}  // namespace messages
