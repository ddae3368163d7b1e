#include "decompiler/decompile_options.h"

#include <gtest/gtest.h>

namespace korvex {
namespace {

TEST(DecompileOptions, DefaultsAreThoseOfAFreshSettingsFile) {
  const DecompileOptions options;
  EXPECT_EQ(options.mode, DecompileMode::kNormal);
  EXPECT_TRUE(options.comments);
  EXPECT_EQ(options.CommentChars(), "'");
  EXPECT_FALSE(options.refactoring);
  EXPECT_FALSE(options.WritesDynamicLine());
}

TEST(DecompileOptions, StoredValuesAsTheDecompilerReadsThem) {
  struct Case {
    std::string stored;
    std::string used;
  };
  // Leading spaces are dropped, and a value with nothing left falls back to the apostrophe.
  for (const Case& c : std::vector<Case>{
           {" '", "'"}, {" ;", ";"}, {"  //", "//"}, {"", "'"}, {"   ", "'"}, {"#", "#"}}) {
    DecompileOptions options;
    options.comment_chars = c.stored;
    EXPECT_EQ(options.CommentChars(), c.used) << '"' << c.stored << '"';
  }
  EXPECT_EQ(DecompileModeFromSetting(0), DecompileMode::kStrict);
  EXPECT_EQ(DecompileModeFromSetting(2), DecompileMode::kEnhanced);
  // Numbers outside the known modes, above or below, give Normal.
  EXPECT_EQ(DecompileModeFromSetting(7), DecompileMode::kNormal);
  EXPECT_EQ(DecompileModeFromSetting(-1), DecompileMode::kNormal);

  DecompileOptions options;
  options.dynamic_offset = "800000";
  EXPECT_FALSE(options.WritesDynamicLine());  // refactoring off keeps the offset unused
  options.refactoring = true;
  EXPECT_TRUE(options.WritesDynamicLine());
  // G is no hex digit, so the offset is refused even with refactoring on.
  options.dynamic_offset = "80000G";
  EXPECT_FALSE(options.WritesDynamicLine());
}

}  // namespace
}  // namespace korvex
