/*
 * Checks the gapscan text lookup against its own English texts and against the header that names
 * the text numbers. English acts as the reference: a number with an English text must have one in
 * the other listed languages too. The second test reads the header as text at run time, so a newly
 * declared number is covered without editing the test. The last one maps locale names and Windows
 * language numbers to a Language and back.
 */
#include "string_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace gapscan {
namespace {

constexpr Language kLanguages[] = {Language::kGerman,  Language::kEnglish, Language::kFrench,
                                   Language::kItalian, Language::kDutch,   Language::kSpanish};

TEST(StringTable, EveryTextExistsInEveryLanguageWithItsPlaceholders) {
  // An empty English text marks a number as unused, so the scan can run across gaps. Texts
  // numbered 3000 or above would need a higher limit here.
  for (int number = 1; number < 3000; ++number) {
    const std::string_view english = Text(Language::kEnglish, number);
    if (english.empty()) continue;
    const bool takes_path = english.find("%1") != std::string_view::npos;
    const bool has_mnemonic = english.find('&') != std::string_view::npos;
    for (Language language : kLanguages) {
      const std::string_view text = Text(language, number);
      EXPECT_FALSE(text.empty()) << number;
      EXPECT_EQ(text.find("%1") != std::string_view::npos, takes_path) << number << ": " << text;
      EXPECT_EQ(text.find('&') != std::string_view::npos, has_mnemonic) << number << ": " << text;
    }
  }
  EXPECT_TRUE(Text(Language::kEnglish, 12).empty());
}

// The window holds no English of its own, so every named number needs its text.
TEST(StringTable, EveryNamedNumberHasAnEnglishText) {
  std::ifstream file(std::string(KORVEX_SOURCE_DIR) + "/gapscan/string_table.h");
  std::stringstream header;
  header << file.rdbuf();
  const std::string text = header.str();
  const std::regex constant(R"(constexpr int (k\w+) = (\d+);)");
  int named = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), constant), end; it != end; ++it) {
    ++named;
    EXPECT_FALSE(Text(Language::kEnglish, std::stoi((*it)[2])).empty()) << (*it)[1];
  }
  // Without this check, a pattern that matches nothing would leave the loop empty and the test
  // would pass.
  EXPECT_GT(named, 0) << "no text numbers found in gapscan/string_table.h";
}

TEST(StringTable, LanguageFromLocaleOrWindowsNumber) {
  // "den" must give English although it begins with "de", so comparing two letters is not enough.
  const std::pair<const char*, Language> cases[] = {
      {"de_DE.UTF-8", Language::kGerman}, {"de", Language::kGerman},
      {"1031", Language::kGerman},        {"fr-CA", Language::kFrench},
      {"it_IT", Language::kItalian},      {"NL_be", Language::kDutch},
      {"es_ES", Language::kSpanish},      {"3082", Language::kSpanish},
      {"sk_SK", Language::kEnglish},      {"den", Language::kEnglish},
      {"", Language::kEnglish},           {"C", Language::kEnglish},
  };
  for (const auto& [code, language] : cases) EXPECT_EQ(LanguageFromCode(code), language) << code;
  for (Language language : kLanguages)
    EXPECT_EQ(LanguageFromCode(LanguageCode(language)), language);
}

}  // namespace
}  // namespace gapscan
