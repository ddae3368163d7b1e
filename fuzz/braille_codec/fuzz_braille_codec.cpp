// Braille codec: decoding never fails, counting matches encoding, decoded text
// encodes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/text_codec.h"
#include "core/windows1252.h"
#include "fuzz/fuzz_support.h"

using korvex::fuzz::Check;

// Puts the same bytes through two checks: first as Braille, decoded and encoded back, then as
// UTF-8 text, where the count must give the encoder enough room.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);

  const std::u32string decoded = korvex::UpperCaseText(korvex::DecodeBraille(bytes));
  // One byte more than the count, for the "\X" appended on encoding.
  std::vector<std::uint8_t> buffer(korvex::CountBraille(decoded) + 1, 0);
  const auto round = korvex::EncodeBraille(decoded + U"\\X", buffer);
  Check(round.ok && round.written == buffer.size());
  // Decoded text ends at the first 0xFF or the end of the data: for 01 02 FF 05, end is 2 and the
  // buffer must hold 3 bytes.
  std::size_t end = 0;
  while (end < size && data[end] != 0xFF) ++end;
  Check(buffer.size() == end + 1 && std::equal(data, data + end, buffer.begin()));

  const std::u32string text = korvex::UpperCaseText(
      korvex::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size)));
  const std::size_t count = korvex::CountBraille(text);
  std::vector<std::uint8_t> out(count + 1, 0);
  const auto result = korvex::EncodeBraille(text + U"\\X", out);
  Check(!result.buffer_full);
  return 0;
}
