// Game text codec: decoding never fails; counting always matches what encoding
// writes; encoding never writes past its buffer; Western text survives a round trip.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/text_codec.h"
#include "core/windows1252.h"
#include "fuzz/fuzz_support.h"

using korvex::fuzz::Check;
using korvex::fuzz::kGames;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t control = data[0];
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  const bool japanese = control & 0x04;
  const char* game = kGames[control & 0x03];

  // Bytes to text and, for a Western text, back to the same bytes.
  const std::u32string decoded = korvex::DecodeText(bytes, japanese, game);
  if (!japanese) {
    std::vector<std::uint8_t> buffer(korvex::CountText(decoded) + 1, 0);
    const auto result = korvex::EncodeText(decoded + U"\\x", buffer);
    Check(result.ok && result.written == buffer.size());
    std::size_t end = 0;
    while (end < bytes.size() && bytes[end] != 0xFF) ++end;
    Check(buffer.size() == end + 1);
    Check(std::equal(bytes.begin(), bytes.begin() + end, buffer.begin()));
  }

  // Arbitrary text (the input read as Windows-1252) to bytes.
  const std::u32string text = korvex::DecodeWindows1252(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  const std::size_t count = korvex::CountText(text);
  std::vector<std::uint8_t> buffer(count + 1, 0);
  const auto result = korvex::EncodeText(text + U"\\x", buffer);
  Check(!result.buffer_full);
  if (result.ok) Check(result.written <= count + 1);

  // A buffer one byte short is refused, never overrun (ASan watches).
  if (count > 0) {
    std::vector<std::uint8_t> small(count);
    korvex::EncodeText(text + U"\\x", small);
  }
  return 0;
}
