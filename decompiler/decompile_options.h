#pragma once

#include <string>
#include <string_view>

// The five settings that shape decompiled text. The editor keeps them with its
// other settings (their keys are in the settings table) and writes them back
// from the Decompile Options dialog; a decompile takes the values current when
// it starts.
namespace korvex {

enum class DecompileMode : int { kStrict = 0, kNormal = 1, kEnhanced = 2 };

struct DecompileOptions {
  DecompileMode mode = DecompileMode::kNormal;
  bool comments = true;
  // As stored: the dialog stores its option's caption, which begins with a
  // space (" '", " ;", " //").
  std::string comment_chars = "'";
  bool refactoring = false;
  std::string dynamic_offset;  // hexadecimal digits, may be empty

  // The characters that start every comment written: the stored value without
  // leading spaces, "'" when that leaves nothing.
  std::string CommentChars() const;
  // The "#dynamic" line is written only with refactoring on and an offset that
  // passes IsHexNumber.
  bool WritesDynamicLine() const;
};

// Mode from a stored value; anything outside 0 to 2 gives Normal.
DecompileMode DecompileModeFromSetting(int value);

}  // namespace korvex
