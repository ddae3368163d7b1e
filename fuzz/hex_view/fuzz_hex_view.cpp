// Hex Viewer text: every row keeps its 56 characters whatever the bytes and the
// offset; a caret anywhere names a byte that is there or none; the offset box
// never holds more digits than its limit nor points past the last full window.
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "core/hex_view.h"
#include "fuzz/fuzz_support.h"

using korvex::fuzz::Check;
namespace hex_view = korvex::hex_view;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  std::memcpy(&offset, data, 4);
  std::memcpy(&length, data + 4, 4);
  const auto filter = data[8] & 1 ? hex_view::CharFilter::kGame : hex_view::CharFilter::kAscii;
  const std::span<const std::uint8_t> rest(data + 9, size - 9);

  const std::span<const std::uint8_t> window =
      rest.first(std::min<std::size_t>(rest.size(), hex_view::kWindowBytes));
  const std::u32string dump = hex_view::DumpText(window, offset, filter);
  Check(dump.size() == hex_view::kRows * hex_view::kLineChars - 2);
  for (int position = -1; position <= static_cast<int>(dump.size()); ++position) {
    const auto byte = hex_view::ByteAtCaret(dump, position);
    if (byte) Check(*byte >= 0 && static_cast<std::size_t>(*byte) < window.size());
  }

  const std::string_view typed(reinterpret_cast<const char*>(rest.data()), rest.size());
  const hex_view::OffsetBox box = hex_view::CheckOffsetBox(typed, length);
  Check(box.text.size() <= static_cast<std::size_t>(hex_view::DigitLimit(length)));
  if (box.offset && length >= hex_view::kWindowBytes)
    Check(*box.offset <= length - hex_view::kWindowBytes);

  const hex_view::StepStates steps = hex_view::ComputeStepStates(offset, length);
  if (steps.back_seven) Check(steps.back_one);
  // A step offered forward always moves the view.
  if (steps.on_one) Check(hex_view::Step(offset, hex_view::kSmallStep, length) > offset);
  if (steps.on_seven) Check(hex_view::Step(offset, hex_view::kLargeStep, length) > offset);
  const std::uint32_t stepped = hex_view::Step(offset, data[8] % 2 ? 84 : -84, length);
  if (length >= hex_view::kWindowBytes)
    Check(stepped <= std::max<std::uint64_t>(offset, length - hex_view::kWindowBytes));
  return 0;
}
