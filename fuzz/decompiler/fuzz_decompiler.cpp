// Decompiler walk on arbitrary ROM bytes: never crashes or hangs, decompiling and
// measuring never change the image, erasing writes inside the measured ranges only,
// and no placeholder survives into the text.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "decompiler/decompiler.h"
#include "decompiler/script_walk.h"
#include "fuzz/fuzz_support.h"

using korvex::fuzz::Check;
using korvex::fuzz::kGames;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t control = data[0];
  const std::uint32_t start = data[1] | (data[2] << 8);
  std::vector<std::uint8_t> bytes(data + 3, data + size);
  // Put a game code in the header when the image is long enough to hold one.
  const char* game = kGames[control & 0x03];
  if (bytes.size() > 0xAF && game[0] != '\0') {
    for (int i = 0; i < 3; ++i) bytes[0xAC + i] = static_cast<std::uint8_t>(game[i]);
  }
  const korvex::RomImage rom = korvex::RomImage::FromBytes(bytes);

  korvex::DecompileRequest request;
  request.offset = start;
  request.options.mode = static_cast<korvex::DecompileMode>((control >> 2) % 3);
  request.options.comments = control & 0x10;
  request.options.refactoring = control & 0x20;
  request.options.dynamic_offset = "800000";
  request.level_script = control & 0x40;
  korvex::DecompilerState state;
  const korvex::DecompileResult result = korvex::Decompile(rom, request, state);
  Check(start == 0 ? result.status == korvex::DecompileResult::Status::kNothing : result.ok());
  Check(result.text.find_first_of("\x01\x02\x03\x04") == std::string::npos);

  const std::uint32_t end = korvex::MeasureScript(rom, start);
  Check(end == 0 || end > start);
  const std::vector<korvex::ByteRange> ranges =
      korvex::MeasureFootprint(rom, start, request.level_script);
  Check(std::equal(bytes.begin(), bytes.end(), rom.Bytes().begin()));

  korvex::RomImage erased = korvex::RomImage::FromBytes(bytes);
  korvex::EraseScript(erased, start, 0xFF, request.level_script);
  std::vector<bool> inside(bytes.size(), false);
  for (const korvex::ByteRange& range : ranges) {
    Check(range.begin < range.end && range.end <= bytes.size());
    for (std::uint32_t i = range.begin; i < range.end; ++i) inside[i] = true;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    Check(inside[i] ? erased.ReadByte(i) == 0xFF : erased.ReadByte(i) == bytes[i]);
  }
  return 0;
}
