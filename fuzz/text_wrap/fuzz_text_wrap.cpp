// Text Adjuster: any text wraps and converts without a crash; every line fits
// (a short form longer than the limit stays whole on its own); a second wrap
// pass changes nothing; and Convert gives back every bracket text that was
// typed, in order.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/text_adjuster.h"
#include "core/windows1252.h"
#include "fuzz/fuzz_support.h"

using korvex::fuzz::Check;

namespace {

// The bracket texts of the short-form table in a text, in order: each "[" up
// to the next "]" when that is one of them.
std::vector<std::u32string_view> BracketTexts(std::u32string_view text) {
  std::vector<std::u32string_view> found;
  for (std::size_t open = text.find(U'['); open != std::u32string_view::npos;
       open = text.find(U'[', open + 1)) {
    const std::size_t close = text.find(U']', open + 1);
    if (close == std::u32string_view::npos) break;
    const std::u32string_view candidate = text.substr(open, close - open + 1);
    for (const korvex::ShortForm& form : korvex::ShortFormTable()) {
      if (form.bracket == candidate) {
        found.push_back(form.bracket);
        open = close;
        break;
      }
    }
  }
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int limit =
      korvex::kMinTextLimit + data[0] % (korvex::kMaxTextLimit - korvex::kMinTextLimit + 1);
  const std::u32string typed = korvex::DecodeWindows1252(
      std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

  korvex::TextAdjuster adjuster(std::u32string::npos);
  adjuster.SetLimit(limit);
  adjuster.TakeText(typed, typed.size());
  const std::u32string wrapped = adjuster.Text();
  Check(adjuster.Caret() <= wrapped.size());
  std::size_t longest = 0;
  for (const korvex::ShortForm& form : korvex::ShortFormTable())
    longest = std::max(longest, form.shown.size());
  for (std::size_t begin = 0;;) {
    std::size_t end = wrapped.find(U'\n', begin);
    if (end == std::u32string::npos) end = wrapped.size();
    Check(end - begin <= std::max<std::size_t>(limit, longest));
    if (end == wrapped.size()) break;
    begin = end + 1;
  }
  adjuster.TakeText(wrapped, adjuster.Caret());
  Check(adjuster.Text() == wrapped);

  const std::u32string line = adjuster.Convert();
  Check(line.starts_with(U"= "));
  const auto typed_brackets = BracketTexts(typed);
  const auto converted = BracketTexts(line);
  std::size_t matched = 0;
  for (std::size_t i = 0; i < converted.size() && matched < typed_brackets.size(); ++i) {
    if (converted[i] == typed_brackets[matched]) ++matched;
  }
  Check(matched == typed_brackets.size());

  // The window's own model: the box's length limit and a limit change.
  korvex::TextAdjuster box;
  box.SetLimit(limit);
  box.TakeText(typed, 0);
  Check(box.Text().size() <= korvex::kMaxAdjusterText);
  box.EditLimitBox(U"20");
  box.Reflow();
  box.Convert();
  return 0;
}
