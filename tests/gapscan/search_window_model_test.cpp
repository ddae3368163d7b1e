/*
 * Tests the state and rules behind the search window without any widgets. A ROM is opened in two
 * steps, BeginOpenRom and then FinishOpenRom with the chosen path, after which Search starts a
 * result list and FindNext extends it. These calls return an empty optional when there is nothing
 * to tell the user and a Message otherwise, so ASSERT_FALSE on a search means that it went
 * through. Settings are passed as the text of the boxes, and results come back as upper-case
 * hexadecimal text.
 */
#include "search_window_model.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "rom_fixture.h"

namespace gapscan {
namespace {

using gapscan_test::RomBuilder;
using gapscan_test::TempFile;

// Gives each test a fresh model and a temporary file of its own; the file does not exist until
// Open writes it.
class SearchWindowModelTest : public ::testing::Test {
 protected:
  // Opens a ROM the way the window does; fails the test on a message.
  void Open(const RomBuilder& rom) {
    file_.Write(rom);
    model_.BeginOpenRom();
    const std::optional<Message> failure = model_.FinishOpenRom(Path());
    ASSERT_FALSE(failure) << failure->text.toStdString();
  }
  QString Path() const { return QString::fromStdString(file_.path_string()); }

  TempFile file_;
  SearchWindowModel model_;
};

TEST_F(SearchWindowModelTest, StartsWithNothingToDo) {
  EXPECT_EQ(model_.rom_label(), "ROM: None");
  EXPECT_FALSE(model_.search_enabled());
  EXPECT_FALSE(model_.find_next_enabled());
  EXPECT_FALSE(model_.copy_enabled());
  EXPECT_FALSE(model_.settings_enabled());
  EXPECT_FALSE(model_.offset_enabled());
  EXPECT_EQ(model_.filler_text(), "FF");
  EXPECT_EQ(model_.needed_bytes_text(), "64");
  EXPECT_EQ(model_.interval_text(), "1");
  EXPECT_EQ(model_.offset_text(), "0");
  // Without a ROM, Search does nothing and returns no message, so a false value here does not mean
  // that something was found.
  EXPECT_FALSE(model_.Search());
  EXPECT_TRUE(model_.results().isEmpty());
}

TEST_F(SearchWindowModelTest, OpenShowsTheGameCodeAndACancelledOpenClosesTheRom) {
  Open(RomBuilder(0x400, "BPEE").Run(0x100, 300));
  EXPECT_EQ(model_.rom_label(), "ROM: BPEE");
  EXPECT_TRUE(model_.search_enabled());
  EXPECT_TRUE(model_.settings_enabled());
  EXPECT_FALSE(model_.find_next_enabled());
  ASSERT_FALSE(model_.Search());
  ASSERT_EQ(model_.results().size(), 1);

  // Changes the filler so that the check after the next open can tell a reset to "FF" from a value
  // that was never touched.
  model_.SetFillerText("00");
  model_.BeginOpenRom();
  // An empty path stands for a cancelled choice. It is not an error, so no message comes back, yet
  // the ROM that was open is gone along with its results.
  EXPECT_FALSE(model_.FinishOpenRom(QString()));
  EXPECT_EQ(model_.rom_label(), "ROM: None");
  EXPECT_TRUE(model_.results().isEmpty());
  EXPECT_FALSE(model_.search_enabled());
  EXPECT_FALSE(model_.find_next_enabled());
  EXPECT_FALSE(model_.copy_enabled());
  EXPECT_TRUE(model_.CopyText().isEmpty());

  // A new ROM brings "FF" back as the filler byte.
  Open(RomBuilder(0x400, "AXP\x01"));
  EXPECT_EQ(model_.filler_text(), "FF");
  // The unprintable fourth character of the game code is shown as a question mark.
  EXPECT_EQ(model_.rom_label(), "ROM: AXP?");
}

TEST_F(SearchWindowModelTest, OpenRefusesFilesThatAreNoRom) {
  struct Case {
    const char* name;
    std::optional<std::size_t> size;  // none: the file does not exist
    const char* message_part;
  };
  // The game code takes the four bytes from 0xAC to 0xAF. A file of 0xAE bytes holds two of them
  // and is refused, while 0xB0 bytes, tried after the loop, are just enough.
  const Case cases[] = {
      {"missing", std::nullopt, "could not be found"},
      {"empty", 0, "too short"},
      {"ends inside the game code", 0xAE, "too short"},
  };
  for (const Case& c : cases) {
    TempFile file;
    if (c.size) file.Write(std::vector<std::uint8_t>(*c.size, 0x20));
    model_.BeginOpenRom();
    const std::optional<Message> failure =
        model_.FinishOpenRom(QString::fromStdString(file.path_string()));
    ASSERT_TRUE(failure) << c.name;
    EXPECT_TRUE(failure->text.contains(c.message_part))
        << c.name << ": " << failure->text.toStdString();
    EXPECT_TRUE(failure->text.contains(QString::fromStdString(file.path_string()))) << c.name;
    EXPECT_FALSE(model_.search_enabled()) << c.name;
    EXPECT_EQ(model_.rom_label(), "ROM: None") << c.name;
  }
  // Exactly up to the end of the game code is enough.
  Open(RomBuilder(0xB0, "BPRE"));
  EXPECT_EQ(model_.rom_label(), "ROM: BPRE");
}

// Search, then Find next until the run is used up.
QStringList SearchAll(SearchWindowModel& model, QString& last_message) {
  // The guard ends the loop if FindNext never runs out. The message is then left empty, so a test
  // that compares it fails instead of hanging.
  std::optional<Message> message = model.Search();
  for (int guard = 0; !message && guard < 1000; ++guard) message = model.FindNext();
  last_message = message ? message->text : QString();
  return model.results();
}

TEST_F(SearchWindowModelTest, FindNextStepsByTheIntervalThroughTheRun) {
  Open(RomBuilder(0x400).Run(0x100, 300));
  QString message;

  QStringList results = SearchAll(model_, message);
  // The default of 64 needed bytes asks for a run of 128. In 300 bytes that fits at 300 - 128 + 1
  // = 173 starts, from 0x100 to 0x1AC.
  ASSERT_EQ(results.size(), 0x1AC - 0x100 + 1);
  EXPECT_EQ(results.first(), "100");
  EXPECT_EQ(results.at(1), "101");
  EXPECT_EQ(results.last(), "1AC");
  EXPECT_EQ(message, "No more recurrences found.");
  EXPECT_EQ(model_.results().size(), results.size()) << "a failed Find next keeps the list";
  EXPECT_TRUE(model_.find_next_enabled());

  // Steps of 128 give 0x100 and 0x180. The next start, 0x200, has just 44 bytes left before the
  // run ends at 0x22C.
  model_.SetIntervalText("128");
  EXPECT_EQ(SearchAll(model_, message), (QStringList{"100", "180"}));
  EXPECT_EQ(message, "No more recurrences found.");

  model_.SetIntervalText("1");
  model_.SetSearchFromOffset(true);
  model_.SetOffsetText("101");
  ASSERT_FALSE(model_.Search());
  EXPECT_EQ(model_.results(), QStringList{"101"});
}

TEST_F(SearchWindowModelTest, SearchTakesTwiceTheNeededBytes) {
  // The run of 100 would hold the default 64 bytes but not twice that, so a match at 0x80 would
  // show that the doubling was lost.
  Open(RomBuilder(0x400).Run(0x80, 100).Run(0x200, 128));
  ASSERT_FALSE(model_.Search());
  EXPECT_EQ(model_.results(), QStringList{"200"});

  // Twice 65 is 130, two bytes more than the longest run offers.
  model_.SetNeededBytesText("65");
  const std::optional<Message> message = model_.Search();
  ASSERT_TRUE(message);
  EXPECT_EQ(message->text, "Not enough free space found.");
  EXPECT_EQ(message->icon, Message::Icon::kWarning);
  EXPECT_TRUE(model_.results().isEmpty());
  EXPECT_FALSE(model_.find_next_enabled());
  EXPECT_FALSE(model_.copy_enabled());
  EXPECT_TRUE(model_.search_enabled()) << "the ROM stays open";

  model_.SetNeededBytesText("999999");
  EXPECT_TRUE(model_.Search());

  // Zero and an empty box both ask for a run of length zero, which matches at the start offset
  // whatever byte is there. In a file of 0x400 bytes, 3FF is the last offset that can match.
  for (const char* nothing : {"0", ""}) {
    model_.SetNeededBytesText(nothing);
    model_.SetSearchFromOffset(true);
    model_.SetOffsetText("3FF");
    ASSERT_FALSE(model_.Search()) << "needed " << nothing;
    EXPECT_EQ(model_.results(), QStringList{"3FF"});
    model_.SetOffsetText("400");
    EXPECT_TRUE(model_.Search()) << "a start at the end finds nothing";
    model_.SetOffsetText("FFFFFF");
    EXPECT_TRUE(model_.Search());
  }
}

TEST_F(SearchWindowModelTest, FillerByteFromTheListOrTyped) {
  // Four needed bytes ask for a run of 8, so each of these runs fits at exactly one offset.
  Open(RomBuilder(0x400).Run(0x100, 8, 0x00).Run(0x200, 8, 0xFF).Run(0x300, 8, 0x00));
  model_.SetNeededBytesText("4");

  model_.SetFillerText("00");
  ASSERT_FALSE(model_.Search());
  EXPECT_EQ(model_.results(), QStringList{"100"});

  // Search takes only an entry of the list; anything typed becomes "FF".
  model_.SetFillerText("0");
  ASSERT_FALSE(model_.Search());
  EXPECT_EQ(model_.filler_text(), "FF");
  EXPECT_EQ(model_.results(), QStringList{"200"});

  // Find next takes the byte shown in the box; an empty box falls back to "FF".
  model_.SetFillerText("0");
  ASSERT_FALSE(model_.FindNext());
  EXPECT_EQ(model_.results().last(), "300");
  model_.SetFillerText("");
  // With "FF" the scan goes on past 300, where no such run is left, hence the message.
  EXPECT_TRUE(model_.FindNext());
  EXPECT_EQ(model_.filler_text(), "FF");
}

TEST_F(SearchWindowModelTest, FindNextMovesTheSelectionAndCopyTakesIt) {
  // One needed byte asks for a run of 2, so each run gives a single result and Find next has to
  // move on to the following run.
  Open(RomBuilder(0xAC000).Run(0x1AC, 2).Run(0xABCDE, 2).Run(0xABFF0, 2));
  model_.SetNeededBytesText("1");
  ASSERT_FALSE(model_.Search());
  ASSERT_FALSE(model_.FindNext());
  EXPECT_EQ(model_.results(), (QStringList{"1AC", "ABCDE"}));
  EXPECT_EQ(model_.selected_result(), 1);
  EXPECT_EQ(model_.CopyText(), "ABCDE");

  model_.SelectResult(0);
  EXPECT_EQ(model_.CopyText(), "1AC");
  // The scan continues after the last result, ABCDE, although 1AC is selected. The selection moves
  // from row 0 to row 1, while the new result lands in row 2.
  ASSERT_FALSE(model_.FindNext());
  EXPECT_EQ(model_.selected_result(), 1) << "one item down, not onto the new item";
  EXPECT_EQ(model_.results().last(), "ABFF0");
}

TEST_F(SearchWindowModelTest, TheFileIsReadAfreshAndMayVanish) {
  Open(RomBuilder(0x400).Run(0x100, 4));
  model_.SetNeededBytesText("2");
  ASSERT_FALSE(model_.Search());

  // The run at 0x300 is added after the first search, so Find next can find it only by reading the
  // file again.
  file_.Write(RomBuilder(0x400).Run(0x100, 4).Run(0x300, 4));
  ASSERT_FALSE(model_.FindNext());
  EXPECT_EQ(model_.results(), (QStringList{"100", "300"}));

  std::filesystem::remove(file_.path());
  // A search that finds nothing empties the list, but one that cannot read the file leaves it
  // alone. Both calls are checked because Search would otherwise start a new list.
  for (auto action : {&SearchWindowModel::FindNext, &SearchWindowModel::Search}) {
    const std::optional<Message> failure = (model_.*action)();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->icon, Message::Icon::kError);
    EXPECT_TRUE(failure->text.contains("could not be found")) << failure->text.toStdString();
    EXPECT_EQ(model_.results(), (QStringList{"100", "300"})) << "nothing was searched";
  }
  EXPECT_FALSE(std::filesystem::exists(file_.path())) << "never written";
}

TEST(SearchWindowModelInput, BoxesTakeOnlyTheirCharacters) {
  using M = SearchWindowModel;
  // The Accept functions return the text to keep, in upper case for hexadecimal, or nullopt to
  // refuse the whole edit. Offsets and needed bytes take up to six characters, the interval five.
  EXPECT_EQ(M::AcceptOffsetText("1a2BfF"), "1A2BFF");
  EXPECT_EQ(M::AcceptOffsetText(""), "");
  EXPECT_EQ(M::AcceptFillerText("ff"), "FF");
  for (const char* refused : {"1G", "0x1", " 1", "-1", "1234567"}) {
    EXPECT_EQ(M::AcceptOffsetText(refused), std::nullopt) << refused;
  }
  EXPECT_EQ(M::AcceptFillerText("100"), std::nullopt);
  EXPECT_EQ(M::AcceptNeededBytesText("999999"), "999999");
  for (const char* refused : {"1a", "+1", "1.5", "1234567"}) {
    EXPECT_EQ(M::AcceptNeededBytesText(refused), std::nullopt) << refused;
  }
  EXPECT_EQ(M::AcceptIntervalText("12345"), "12345");
  EXPECT_EQ(M::AcceptIntervalText("123456"), std::nullopt);

  SearchWindowModel model;
  // An interval of zero would never advance, so zero and empty text become "1". Other text is kept
  // as typed, leading zero included.
  const std::pair<const char*, const char*> intervals[] = {
      {"0", "1"}, {"", "1"}, {"00", "1"}, {"5", "5"}, {"05", "05"}, {"99999", "99999"}};
  for (const auto& [typed, kept] : intervals)
    EXPECT_EQ(model.SetIntervalText(typed), kept) << typed;

  model.SetSearchFromOffset(true);
  model.SetOffsetText("1F");
  EXPECT_TRUE(model.offset_enabled());
  model.SetSearchFromOffset(false);
  EXPECT_FALSE(model.offset_enabled());
  EXPECT_EQ(model.offset_text(), "0");
}

// F1's Readme.txt: beside the program first (a portable copy), else in the
// installed data folder; a missing file is reported in the program's folder.
TEST(SearchWindowModelReadme, ProgramFolderThenInstalledDataFolder) {
  QTemporaryDir prefix;
  ASSERT_TRUE(prefix.isValid());
  const QDir root(prefix.path());
  ASSERT_TRUE(root.mkpath(QStringLiteral("bin")));
  ASSERT_TRUE(root.mkpath(QStringLiteral("share/korvex")));
  const QString bin = root.filePath(QStringLiteral("bin"));
  const QString beside = root.filePath(QStringLiteral("bin/Readme.txt"));
  const QString installed = root.filePath(QStringLiteral("share/korvex/Gapscan-Readme.txt"));
  const auto touch = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("readme\n") > 0;
  };

  // Neither file exists yet, so the path in the program's folder is returned as the place to
  // report.
  EXPECT_EQ(SearchWindowModel::ReadmePath(bin), beside);
  // A folder of that name is no readme.
  ASSERT_TRUE(root.mkpath(QStringLiteral("share/korvex/Gapscan-Readme.txt")));
  EXPECT_EQ(SearchWindowModel::ReadmePath(bin), beside);
  // The folder has to go before a file can be created under the same name.
  ASSERT_TRUE(root.rmdir(QStringLiteral("share/korvex/Gapscan-Readme.txt")));
  ASSERT_TRUE(touch(installed));
  EXPECT_EQ(SearchWindowModel::ReadmePath(bin), installed);
  ASSERT_TRUE(touch(beside));
  EXPECT_EQ(SearchWindowModel::ReadmePath(bin), beside);
}

}  // namespace
}  // namespace gapscan
