/*
 * Tests the search for a run of filler bytes, first on bytes in memory and then through files on
 * disk. FindFreeRun is held against a table of boundary cases and against a slow scan on random
 * data. The file tests pass one buffer through successive reads, because the caller owns it and
 * old contents must not leak into a later result.
 */
#include "free_space_search.h"

#include <gtest/gtest.h>

#include <random>

#include "rom_fixture.h"

namespace gapscan {
namespace {

using gapscan_test::RomBuilder;
using gapscan_test::TempFile;

// One row of the table below; an expected value of nullopt means that no run fits.
struct RunCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::uint8_t filler;
  std::size_t run_length;
  std::size_t start;
  std::optional<std::size_t> expected;
};

// Run returns a reference to the builder, which in the table is a temporary. Taking the builder by
// value and returning a copy of its bytes leaves the row with data of its own.
std::vector<std::uint8_t> Bytes(RomBuilder rom) {
  return rom.bytes();
}

TEST(FindFreeRun, FindsTheLowestFittingOffset) {
  // The run covers 0x100 up to but not including 0x22C. With 128 (0x80) bytes wanted, the last
  // start that fits is 0x22C - 0x80 = 0x1AC.
  const auto run_300 = Bytes(RomBuilder(0x400).Run(0x100, 300));
  // In the broken run, a window at 0x100 matches 127 bytes and fails on its last one at 0x17F, so
  // the answer is 0x180. A length of zero matches at the start itself, provided the start lies
  // inside the data; empty data therefore has no match.
  const RunCase cases[] = {
      {"short run skipped, exact run found",
       Bytes(RomBuilder(0x800).Run(0x200, 100).Run(0x500, 128)), 0xFF, 128, 0, 0x500},
      {"run of 100 is too short", Bytes(RomBuilder(0x800).Run(0x200, 100)), 0xFF, 128, 0,
       std::nullopt},
      {"start inside a run", run_300, 0xFF, 128, 0x101, 0x101},
      {"last start at which the run still fits", run_300, 0xFF, 128, 0x1AC, 0x1AC},
      {"one past it", run_300, 0xFF, 128, 0x1AD, std::nullopt},
      {"other filler is not free space", run_300, 0x00, 128, 0, std::nullopt},
      {"zero filler", Bytes(RomBuilder(0x400).Run(0x100, 300).Run(0x300, 16, 0x00)), 0x00, 16, 0,
       0x300},
      {"run ending at the end of the file", Bytes(RomBuilder(0x400).Run(0x380, 0x80)), 0xFF, 0x80,
       0, 0x380},
      {"run one byte short at the end", Bytes(RomBuilder(0x400).Run(0x381, 0x7F)), 0xFF, 0x80, 0,
       std::nullopt},
      {"run broken just before its far end",
       Bytes(RomBuilder(0x400).Run(0x100, 127).Run(0x180, 200)), 0xFF, 128, 0, 0x180},
      {"length zero matches at the start", run_300, 0xFF, 0, 5, 5},
      {"length zero beyond the end", run_300, 0xFF, 0, 0x400, std::nullopt},
      {"start at the end", run_300, 0xFF, 2, 0x400, std::nullopt},
      {"start far beyond the end", run_300, 0xFF, 2, 0xFFFFFF, std::nullopt},
      {"longer than the file", run_300, 0xFF, 1999998, 0, std::nullopt},
      {"empty data", {}, 0xFF, 0, 0, std::nullopt},
      {"whole data is one run", std::vector<std::uint8_t>(64, 0xFF), 0xFF, 64, 0, 0},
  };
  for (const RunCase& c : cases) {
    EXPECT_EQ(FindFreeRun(c.bytes, c.filler, c.run_length, c.start), c.expected) << c.name;
  }
}

// The skip-ahead scan against the plain definition, on data full of short
// runs where skipping goes wrong first.
TEST(FindFreeRun, AgreesWithAPlainScanOnRandomData) {
  // The fixed seed gives the same data on each run, so the round number in a failure message is
  // enough to find the case again.
  std::mt19937 random(12345);
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> data(random() % 200);
    const int density = 1 + random() % 9;  // out of 10 bytes, how many are filler
    for (auto& byte : data) byte = (random() % 10 < static_cast<unsigned>(density)) ? 0xFF : 0x42;
    const std::size_t length = random() % 12;
    // Adding 3 lets the start fall on the end or up to two bytes past it, and keeps the divisor
    // above zero when the data is empty.
    const std::size_t start = random() % (data.size() + 3);

    std::optional<std::size_t> expected;
    // Both conditions matter: the first refuses a zero length at the end, the second keeps the
    // window inside the data. For 10 bytes and a length of 4, the last start tried is 6.
    for (std::size_t p = start; p < data.size() && p + length <= data.size(); ++p) {
      bool all = true;
      for (std::size_t i = p; i < p + length; ++i) all = all && data[i] == 0xFF;
      if (all) {
        expected = p;
        break;
      }
    }
    ASSERT_EQ(FindFreeRun(data, 0xFF, length, start), expected)
        << "round " << round << ", length " << length << ", start " << start;
  }
}

TEST(ReadFile, ReadsWholeFilesAndSlices) {
  TempFile file;
  file.Write(RomBuilder(0x200, "AXVE").Run(0x100, 16));
  std::vector<std::uint8_t> buffer(0x900, 0x77);  // left over from a larger file

  ASSERT_EQ(ReadWholeFile(file.path(), buffer).error, ReadError::kNone);
  EXPECT_EQ(buffer, RomBuilder(0x200, "AXVE").Run(0x100, 16).bytes());

  // RomBuilder writes the game code at 0xAC, so this slice is exactly its four characters.
  ASSERT_EQ(ReadFileBytes(file.path(), 0xAC, 4, buffer).error, ReadError::kNone);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "AXVE");

  ReadFileBytes(file.path(), 0x1FE, 4, buffer);
  EXPECT_EQ(buffer.size(), 2u) << "a slice past the end is cut short";
  ReadFileBytes(file.path(), 0x900, 4, buffer);
  EXPECT_TRUE(buffer.empty());
}

TEST(ReadFile, ReportsFilesThatCannotBeRead) {
  TempFile file;
  std::vector<std::uint8_t> buffer(16, 0xFF);
  // TempFile creates its folder but no file until Write is called, so the path is still missing
  // here.
  const ReadResult missing = ReadWholeFile(file.path(), buffer);
  EXPECT_EQ(missing.error, ReadError::kNotFound);
  EXPECT_FALSE(missing.system_message.empty());
  EXPECT_TRUE(buffer.empty()) << "nothing stale is left to search";
  EXPECT_EQ(ReadWholeFile(file.path().parent_path(), buffer).error, ReadError::kNotAFile);

  file.Write(std::vector<std::uint8_t>{});
  EXPECT_EQ(ReadWholeFile(file.path(), buffer).error, ReadError::kNone);
  EXPECT_TRUE(buffer.empty());
}

TEST(SearchFile, ReadsTheFileAfreshEachTime) {
  TempFile file;
  std::vector<std::uint8_t> buffer;
  file.Write(RomBuilder(0x400));
  EXPECT_EQ(SearchFile(file.path(), 0xFF, 32, 0, buffer).offset, std::nullopt);

  file.Write(RomBuilder(0x400).Run(0x2C0, 40));
  const FileSearchResult found = SearchFile(file.path(), 0xFF, 32, 0, buffer);
  EXPECT_EQ(found.error, ReadError::kNone);
  EXPECT_EQ(found.offset, 0x2C0u);

  // A shorter file must not be searched with the tail of the longer one behind it.
  file.Write(RomBuilder(0x2D0).Run(0x2C0, 16));
  // The old file held 40 filler bytes from 0x2C0, the new one ends after 16. Leftover bytes would
  // complete a run of 32 and give a false match at 0x2C0.
  EXPECT_EQ(SearchFile(file.path(), 0xFF, 32, 0, buffer).offset, std::nullopt);

  std::filesystem::remove(file.path());
  const FileSearchResult gone = SearchFile(file.path(), 0xFF, 32, 0, buffer);
  EXPECT_EQ(gone.error, ReadError::kNotFound);
  EXPECT_EQ(gone.offset, std::nullopt);
}

}  // namespace
}  // namespace gapscan
