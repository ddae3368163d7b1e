#include "decompiler/decompile_options.h"

#include "core/text_codec.h"

namespace korvex {

std::string DecompileOptions::CommentChars() const {
  const std::size_t first = comment_chars.find_first_not_of(' ');
  // Must come before substr, which throws when given npos; " //" gives "//".
  if (first == std::string::npos) return "'";
  return comment_chars.substr(first);
}

bool DecompileOptions::WritesDynamicLine() const {
  return refactoring && IsHexNumber(dynamic_offset);
}

DecompileMode DecompileModeFromSetting(int value) {
  if (value == 0) return DecompileMode::kStrict;
  if (value == 2) return DecompileMode::kEnhanced;
  return DecompileMode::kNormal;
}

}  // namespace korvex
