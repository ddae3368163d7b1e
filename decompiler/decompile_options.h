#pragma once

#include <string>
#include <string_view>

// The five settings that shape decompiled text. The editor loads them from the
// settings file at start-up and writes them back from the Decompile Options dialog;
// a decompile takes the values current when it starts.
namespace korvex {

enum class DecompileMode : int { kStrict = 0, kNormal = 1, kEnhanced = 2 };

struct DecompileOptions {
  // Settings file keys, all in section "Options".
  static constexpr std::string_view kSection = "Options";
  static constexpr std::string_view kModeKey = "DecompileMode";
  static constexpr std::string_view kCommentsKey = "Comments";
  static constexpr std::string_view kCommentCharKey = "CommentChar";
  static constexpr std::string_view kRefactoringKey = "Refactoring";
  static constexpr std::string_view kRefactorDynamicKey = "RefactorDynamic";

  DecompileMode mode = DecompileMode::kNormal;  // "DecompileMode": 0, 1 or 2
  bool comments = true;                         // "Comments": "1" or "0"
  // "CommentChar" as stored: the dialog stores its option's caption, which begins
  // with a space (" '", " ;", " //").
  std::string comment_chars = "'";
  bool refactoring = false;    // "Refactoring": "1" or "0"
  std::string dynamic_offset;  // "RefactorDynamic": hexadecimal digits, may be empty

  // The characters that start every comment written: the stored value without
  // leading spaces, "'" when that leaves nothing.
  std::string CommentChars() const;
  // The "#dynamic" line is written only with refactoring on and an offset that
  // passes IsHexNumber.
  bool WritesDynamicLine() const;
};

// Mode from a stored "DecompileMode" value; anything outside 0 to 2 gives Normal.
DecompileMode DecompileModeFromSetting(int value);

}  // namespace korvex
