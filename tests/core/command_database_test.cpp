/*
 * Checks the command database against a second, hand-written table and against the byte layout it
 * is stored in. The first tests compare the loaded records with expected names, types, sizes and
 * texts, and the lookup tests probe the edges of the opcode range. The resource tests then
 * serialize the same shared records with ResourceBytes(), parse them back, and feed Parse()
 * damaged copies. The last two tests cover the separate keyword table and the highest opcode for
 * each game code, first apart and then combined. The tests only read the shared database, so they
 * don't depend on the order they run in.
 */
#include "core/command_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvex {
namespace {

// Tests compare addresses of records obtained through separate calls, which works only because
// each call reaches the same database object.
const CommandDatabase& Db() {
  return CommandDatabase::Instance();
}

// Opcode, name and parameter types (b byte, w word, d dword, p pointer, - none)
// of every command, written out independently of the table in core/.
constexpr const char* kExpectedCommands = R"(
00 nop -                    01 nop1 -                   02 end -                    03 return -
04 call p                   05 goto p                   06 if1 bp                   07 if2 bp
08 gotostd b                09 callstd b                0A gotostdif bb             0B callstdif bb
0C jumpram -                0D killscript -             0E setbyte b                0F loadpointer bp
10 setbyte2 bb              11 writebytetooffset bp     12 loadbytefrompointer bp   13 setfarbyte bp
14 copyscriptbanks bb       15 copybyte pp              16 setvar ww                17 addvar ww
18 subvar ww                19 copyvar ww               1A copyvarifnotzero ww      1B comparebanks ww
1C comparebanktobyte bb     1D comparebanktofarbyte bp  1E comparefarbytetobank pb  1F comparefarbytetobyte pb
20 comparefarbytes pp       21 compare ww               22 comparevars ww           23 callasm p
24 cmd24 p                  25 special w                26 special2 ww              27 waitstate -
28 pause w                  29 setflag w                2A clearflag w              2B checkflag w
2C cmd2c ww                 2D checkdailyflags -        2E resetvars -              2F sound w
30 checksound -             31 fanfare w                32 waitfanfare -            33 playsong wb
34 playsong2 w              35 fadedefault -            36 fadesong w               37 fadeout b
38 fadein b                 39 warp bbbww               3A warpmuted bbbww          3B warpwalk bbbww
3C warphole bb              3D warpteleport bbbww       3E warp3 bbbww              3F setwarpplace bbbww
40 warp4 bbbww              41 warp5 bbbww              42 getplayerpos ww          43 countpokemon -
44 additem ww               45 removeitem ww            46 checkitemroom ww         47 checkitem ww
48 checkitemtype w          49 addpcitem ww             4A checkpcitem ww           4B adddecoration w
4C removedecoration w       4D testdecoration w         4E checkdecoration w        4F applymovement wp
50 applymovementpos wpbb    51 waitmovement w           52 waitmovementpos wbb      53 hidesprite w
54 hidespritepos wbb        55 showsprite w             56 showspritepos wbb        57 movesprite www
58 spritevisible wbb        59 spriteinvisible wbb      5A faceplayer -             5B spriteface wb
5C trainerbattle bwwpp      5D repeattrainerbattle -    5E endtrainerbattle -       5F endtrainerbattle2 -
60 checktrainerflag w       61 cleartrainerflag w       62 settrainerflag w         63 movesprite2 www
64 moveoffscreen w          65 spritebehave wb          66 waitmsg -                67 preparemsg p
68 closeonkeypress -        69 lockall -                6A lock -                   6B releaseall -
6C release -                6D waitkeypress -           6E yesnobox bb              6F multichoice bbbb
70 multichoice2 bbbbb       71 multichoice3 bbbbb       72 showbox bbbb             73 hidebox bbbb
74 clearbox bbbb            75 showpokepic wbb          76 hidepokepic -            77 showcontestwinner b
78 braille p                79 givepokemon wbwddb       7A giveegg w                7B setpkmnpp bbw
7C checkattack w            7D bufferpokemon bw         7E bufferfirstpokemon b     7F bufferpartypokemon bw
80 bufferitem bw            81 bufferdecoration bw      82 bufferattack bw          83 buffernumber bw
84 bufferstd bw             85 bufferstring bp          86 pokemart p               87 pokemart2 p
88 pokemart3 p              89 pokecasino w             8A cmd8a bbb                8B choosecontestpkmn -
8C startcontest -           8D showcontestresults -     8E contestlinktransfer -    8F random w
90 givemoney db             91 paymoney db              92 checkmoney db            93 showmoney bbb
94 hidemoney bb             95 updatemoney bbb          96 cmd96 w                  97 fadescreen b
98 fadescreendelay bb       99 darken w                 9A lighten b                9B preparemsg2 p
9C doanimation w            9D setanimation bw          9E checkanimation w         9F sethealingplace w
A0 checkgender -            A1 cry ww                   A2 setmaptile wwww          A3 resetweather -
A4 setweather w             A5 doweather -              A6 cmda6 b                  A7 setmapfooter w
A8 spritelevelup wbbb       A9 restorespritelevel wbb   AA createsprite bbwwbb      AB spriteface2 bb
AC setdooropened ww         AD setdoorclosed ww         AE doorchange -             AF setdooropened2 ww
B0 setdoorclosed2 ww        B1 cmdb1 bwbw               B2 cmdb2 -                  B3 checkcoins w
B4 givecoins w              B5 removecoins w            B6 setwildbattle wbw        B7 dowildbattle -
B8 setvirtualaddress d      B9 virtualgoto p            BA virtualcall p            BB virtualgotoif bp
BC virtualcallif bp         BD virtualmsgbox p          BE virtualloadpointer p     BF virtualbuffer bp
C0 showcoins bb             C1 hidecoins bb             C2 updatecoins bb           C3 cmdc3 b
C4 warp6 bbbww              C5 waitcry -                C6 bufferboxname bw         C7 textcolor b
C8 cmdc8 -                  C9 cmdc9 -                  CA signmsg -                CB normalmsg -
CC comparehiddenvar bw      CD setobedience w           CE checkobedience w         CF executeram -
D0 setworldmapflag w        D1 warpteleport2 bbbww      D2 setcatchlocation wb      D3 braille2 p
D4 bufferitems bww          D5 cmdd5 w                  D6 cmdd6 -                  D7 warp7 bbbww
D8 cmdd8 -                  D9 cmdd9 -                  DA hidebox2 -               DB preparemsg3 p
DC fadescreen3 b            DD buffertrainerclass bw    DE buffertrainername bw     DF pokenavcall p
E0 warp8 bbbww              E1 buffercontestype bw      E2 bufferitems2 bww
)";

// Turns the counted parameters into the letters of the expected table, so setvar with two words
// gives "ww". The type's numeric value is the index into kLetters, which ties the letter order to
// the enum: byte 0, word 1, dword 2, pointer 3. Reordering either one breaks the comparison, and a
// value above 3 has no letter.
std::string Signature(const CommandRecord& record) {
  static constexpr char kLetters[] = "bwdp";
  std::string out;
  // The loop stops at param_count instead of walking all six slots, because unused slots can still
  // hold a type.
  for (int i = 0; i < record.param_count; ++i) {
    out += kLetters[static_cast<int>(record.params[i].type)];
  }
  // A command without parameters still needs a visible token. With an empty third column the
  // stream would read the next opcode as the signature.
  return out.empty() ? "-" : out;
}

TEST(CommandDatabaseTest, EveryCommandHasItsNameTypesAndSize) {
  // Extraction with >> skips spaces and line breaks alike, so the four columns of a row are read
  // from left to right as consecutive commands, and the line breaks in the table carry no meaning.
  std::istringstream expected(kExpectedCommands);
  std::string opcode_text, name, signature;
  int rows = 0;
  while (expected >> opcode_text >> name >> signature) {
    // The opcode column is hexadecimal without a prefix, so base 16 must be given: "0A" becomes
    // 10.
    const int opcode = std::stoi(opcode_text, nullptr, 16);
    // The running row number must equal the opcode, so a gap, a swap or a repeated row in the
    // expected table stops the test here. Otherwise one slip would show up as a long run of
    // misleading mismatches.
    ASSERT_EQ(opcode, rows) << "expected table out of order";
    const CommandRecord& record = Db().Record(opcode);
    EXPECT_EQ(record.opcode, opcode);
    EXPECT_EQ(record.name, name) << opcode_text;
    EXPECT_EQ(Signature(record), signature) << name;
    ++rows;
  }
  // Guards against the loop ending early, which would otherwise pass without a complaint. The rows
  // run from 0x00 to 0xE2, which makes 227.
  EXPECT_EQ(rows, CommandDatabase::kCommandCount);
  ASSERT_EQ(Db().Records().size(), static_cast<std::size_t>(CommandDatabase::kCommandCount));

  for (const CommandRecord& record : Db().Records()) {
    // Starts at 1 for the opcode byte itself; the parameter widths are added to it. For setvar
    // that is 1 + 2 + 2 = 5.
    int size = 1;
    for (int i = 0; i < record.param_count; ++i) size += ParamWidth(record.params[i].type);
    EXPECT_EQ(record.total_size, size) << record.name;
  }
  // These two sizes are literal numbers, so they also catch a wrong ParamWidth(), which the loop
  // above would use on its own side of the comparison. Here the sum is 1 + 2 + 1 + 2 + 4 + 4 + 1 =
  // 15.
  EXPECT_EQ(Db().Record(0x79).total_size, 15);  // givepokemon: w b w d d b
  EXPECT_EQ(Db().Record(0x5C).total_size, 14);  // trainerbattle: b w w p p
}

TEST(CommandDatabaseTest, NamesAndTextsAreWellFormed) {
  std::set<std::string> names;
  for (const CommandRecord& record : Db().Records()) {
    // insert() reports false in second when the name is already in the set, so the check fails at
    // the later of two equal names.
    EXPECT_TRUE(names.insert(record.name).second) << "duplicate " << record.name;
    // Names are limited to lower-case ASCII letters and digits. Parse() also refuses an upper-case
    // name, as the malformed resource test shows.
    EXPECT_TRUE(std::all_of(record.name.begin(), record.name.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    })) << record.name;
    EXPECT_FALSE(record.description.empty()) << record.name;
    // The views point into the record's own strings. They stay valid because the record outlives
    // this vector, which is rebuilt for each command.
    std::vector<std::string_view> texts = {record.description};
    // All six slots are visited, so the text of an unused slot must pass the character check too.
    // Only slots below param_count are required to have a text.
    for (int i = 0; i < 6; ++i) {
      if (i < record.param_count) {
        EXPECT_FALSE(record.params[i].description.empty()) << record.name << " parameter " << i;
      }
      texts.push_back(record.params[i].description);
    }
    // Plain ASCII apart from "é" (0xE9); a line break is always CR LF.
    for (std::string_view text : texts) {
      for (std::size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed, in which case 0xE9 would compare as a negative number. The
        // cast makes the range checks and the comparison with 0xE9 work on 0 to 255.
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool printable = byte >= 0x20 && byte < 0x7F;
        // Each half of a line break must see its partner: CR looks ahead and LF looks back. The
        // index tests come first so that neither looks beyond the text. "a\r\nb" passes, while a
        // lone LF or a CR at the end of the text fails.
        const bool crlf = (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ||
                          (byte == '\n' && i > 0 && text[i - 1] == '\r');
        // int{byte} makes the message show a number; streaming an unsigned char would print the
        // raw character.
        EXPECT_TRUE(printable || crlf || byte == 0xE9) << record.name << ": byte " << int{byte};
      }
    }
  }
}

TEST(CommandDatabaseTest, QuotedDescriptionsStandAsWritten) {
  const std::string investigating =
      "This command is currently under investigation. No detailed information is available at "
      "this time.";
  // An empty description means that the description is not compared for this row. The params list
  // is matched from slot 0 on, and slots past its end are not looked at.
  struct Case {
    int opcode;
    std::string description;
    std::vector<std::string> params;
  };
  const std::vector<Case> cases = {
      {0x00, "Does absolutely nothing.", {}},
      {0x02, "Ends the execution of the script.", {}},
      {0x04,
       "Continues script execution from another point. Can be returned to.",
       {"Pointer to continue from"}},
      {0x09, "Calls a built-in function.", {"Function # to call"}},
      {0x0F,
       "Loads a pointer into the script RAM so other commands can use it.",
       {"Memory bank to use", "Pointer to load into memory"}},
      {0x16, "Sets variable A to any value.", {"Variable A", "Value to set A to"}},
      {0x5C,
       "Starts a trainer battle. Depending on the kind of battle, last parameters may differ.",
       {"Kind of battle", "Battle # to start", "Reserved", "Pointer to the challenge text",
        "Pointer to the defeat text"}},
      {0x79,
       "Gives the player a Pok\xE9mon.",
       {"Pok\xE9mon species to give", "Level of the Pok\xE9mon", "Item # to be held", "Filler",
        "Filler", "Filler"}},
      {0x24, investigating, {"???"}},
      {0x2C, investigating, {"???", "???"}},
      {0x8A, "Apparently does absolutely nothing.", {"???", "???", "???"}},
      {0x96, "Apparently does absolutely nothing.", {"???"}},
      {0xB1, investigating, {"???", "???", "???", "???"}},
      {0xB2, investigating, {}},
      {0xD5, investigating, {"???"}},
      {0xD9, investigating, {}},
      // Borrowed by the help windows for the macro commands.
      {0x06, "", {"Condition"}},
      {0x31, "", {"Sappy song # to play"}},
      {0x44, "", {"Item # to add", "Quantity"}},
      {0x4B, "", {"Decoration #"}},
  };
  for (const Case& c : cases) {
    const CommandRecord& record = Db().Record(c.opcode);
    if (!c.description.empty()) {
      EXPECT_EQ(record.description, c.description) << record.name;
    }
    for (std::size_t i = 0; i < c.params.size(); ++i) {
      EXPECT_EQ(record.params[i].description, c.params[i]) << record.name << " parameter " << i;
    }
  }
  for (const CommandRecord& record : Db().Records()) {
    // rfind() with position 0 can match only at the start of the name, so this is a prefix test
    // that keeps just the commands named after their opcode.
    if (record.name.rfind("cmd", 0) != 0) continue;
    // Builds the name from the two hex digits of the opcode: 0x8A gives 8 and 10, hence "cmd8a".
    // The first digit is wrapped in a std::string because adding a plain char to the literal "cmd"
    // would move a pointer instead of joining text.
    EXPECT_EQ(record.name, "cmd" + std::string(1, "0123456789abcdef"[record.opcode >> 4]) +
                               "0123456789abcdef"[record.opcode & 15]);
    // These two opcodes have their own wording, which the table of cases above checks.
    if (record.opcode != 0x8A && record.opcode != 0x96) {
      EXPECT_EQ(record.description, investigating) << record.name;
    }
    for (int i = 0; i < record.param_count; ++i) EXPECT_EQ(record.params[i].description, "???");
  }
}

// An unused slot may still carry a type and a text. param_count alone decides what belongs to the
// command, and total_size has to agree with the count, not with the slots.
TEST(CommandDatabaseTest, LeftoverSlotsNeverCount) {
  const CommandRecord& waitfanfare = Db().Record(0x32);
  EXPECT_EQ(waitfanfare.name, "waitfanfare");
  EXPECT_EQ(waitfanfare.param_count, 0);
  EXPECT_EQ(waitfanfare.total_size, 1);
  // Slot 0 still says word. Counting it would make the size 1 + 2 = 3 instead of 1.
  EXPECT_EQ(waitfanfare.params[0].type, ParamType::kWord);
  EXPECT_FALSE(waitfanfare.params[0].description.empty());

  // A leftover pointer would add four bytes if anything counted it.
  const CommandRecord& waitmsg = Db().Record(0x66);
  EXPECT_EQ(waitmsg.param_count, 0);
  EXPECT_EQ(waitmsg.total_size, 1);
  EXPECT_EQ(waitmsg.params[0].type, ParamType::kPointer);
}

// Find() answers an opcode outside the table with null, while Record() throws. Callers with an
// unchecked opcode need the former. The valid range is 0 to kCommandCount - 1, so 0xE2 is the last
// hit and 0xE3 the first miss.
TEST(CommandDatabaseTest, LookupOutsideTheTable) {
  EXPECT_EQ(Db().Find(-1), nullptr);
  EXPECT_EQ(Db().Find(CommandDatabase::kCommandCount), nullptr);
  EXPECT_THROW(Db().Record(0xE3), std::out_of_range);
  // Asserted because the next line dereferences the result.
  ASSERT_NE(Db().Find(0xE2), nullptr);
  EXPECT_EQ(Db().Find(0xE2)->name, "bufferitems2");

  // Compares addresses, not contents: the lookup by name must return the very record that the
  // lookup by opcode returns.
  EXPECT_EQ(Db().FindByName("trainerbattle"), &Db().Record(0x5C));
  // This spelling belongs to SortedNameTable, which knows 0x5C under it; the database does not
  // accept it.
  EXPECT_EQ(Db().FindByName("trnbattle"), nullptr);
  // The name search is case-sensitive, so one capital letter is enough to miss.
  EXPECT_EQ(Db().FindByName("Setvar"), nullptr);
}

TEST(CommandDatabaseTest, ParamTypes) {
  struct Case {
    int code;
    int width;
    std::string_view name;
  };
  for (const Case& c : std::vector<Case>{
           {0, 1, "byte"}, {1, 2, "word"}, {2, 4, "dword"}, {3, 4, "pointer"}, {9, 0, "???"}}) {
    const auto type = static_cast<ParamType>(c.code);
    EXPECT_EQ(ParamWidth(type), c.width) << c.code;
    EXPECT_EQ(ParamTypeName(type), c.name) << c.code;
  }
}

// --- resource layout -------------------------------------------------------

std::size_t CommandRecordsLength(const std::vector<CommandRecord>& records) {
  // Sums the bytes that the command records take in the resource, which is also the offset of the
  // first parameter record. The fixed 6 bytes are the size, the count and two 16-bit text lengths.
  // For nop that gives 6 + 3 + 24 = 33.
  std::size_t length = 0;
  for (const CommandRecord& r : records) length += 6 + r.name.size() + r.description.size();
  return length;
}

TEST(CommandResourceTest, RoundTripsTheWholeTable) {
  const std::vector<std::uint8_t> bytes = Db().ResourceBytes();
  std::vector<CommandRecord> parsed;
  // Asserted together with the record count, since the loop below indexes both tables with the
  // same position.
  ASSERT_TRUE(CommandDatabase::Parse(bytes, parsed));
  ASSERT_EQ(parsed.size(), Db().Records().size());
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    const CommandRecord& a = parsed[i];
    const CommandRecord& b = Db().Records()[i];
    EXPECT_EQ(a.opcode, b.opcode);
    EXPECT_EQ(a.total_size, b.total_size);
    EXPECT_EQ(a.param_count, b.param_count);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.description, b.description);
    // Compares the unused slots as well: the resource stores all six per command, so leftover data
    // must survive the trip unchanged.
    for (std::size_t s = 0; s < 6; ++s) {
      EXPECT_EQ(a.params[s].type, b.params[s].type) << b.name << " slot " << s;
      EXPECT_EQ(a.params[s].description, b.params[s].description) << b.name << " slot " << s;
    }
  }
}

TEST(CommandResourceTest, LaysOutCommandsThenParameterGroups) {
  const std::vector<std::uint8_t> bytes = Db().ResourceBytes();
  // Copied into a vector because CommandRecordsLength() takes one.
  const std::vector<CommandRecord> records(Db().Records().begin(), Db().Records().end());
  const std::string nop_text = records[0].description;

  // nop: size 1, count 0, name length 3 little-endian, "nop", description length, text.
  const std::vector<std::uint8_t> head = {
      1, 0, 3, 0, 'n', 'o', 'p', static_cast<std::uint8_t>(nop_text.size()), 0};
  // Makes sure that both std::equal() calls below stay inside the buffer, as they are given no end
  // for the second range.
  ASSERT_GE(bytes.size(), head.size() + nop_text.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
  EXPECT_TRUE(std::equal(nop_text.begin(), nop_text.end(), bytes.begin() + head.size()));

  // Parameter records follow the last command record directly: nop's six empty
  // slots first, then call's pointer slot with its text.
  std::size_t pos = CommandRecordsLength(records);
  for (int slot = 0; slot < 6; ++slot) {
    ASSERT_LT(pos + 2, bytes.size());
    // The length is two bytes, low byte first. Both operands are widened to int before the shift,
    // so the high byte is not lost: 0x03 followed by 0x01 gives 259.
    const std::size_t length = bytes[pos + 1] | (bytes[pos + 2] << 8);
    EXPECT_EQ(bytes[pos], 0) << "slot " << slot;
    // Steps over the type byte, the two length bytes and the text. The records have no fixed
    // width, so the next one can be found only by reading this length.
    pos += 3 + length;
  }
  // Skips the six slots of each of the opcodes 1, 2 and 3, which leaves pos at the first slot of
  // call, opcode 4.
  for (int opcode = 1; opcode < 4; ++opcode) {
    for (int slot = 0; slot < 6; ++slot) pos += 3 + (bytes[pos + 1] | (bytes[pos + 2] << 8));
  }
  const std::string call_text = "Pointer to continue from";
  EXPECT_EQ(bytes[pos], 3);  // pointer
  // The text is 24 characters long, so the low byte holds the whole length and the high byte
  // checked next must be 0.
  EXPECT_EQ(bytes[pos + 1], call_text.size());
  EXPECT_EQ(bytes[pos + 2], 0);
  EXPECT_TRUE(std::equal(call_text.begin(), call_text.end(), bytes.begin() + pos + 3));

  std::size_t total = CommandRecordsLength(records);
  // Adds 3 bytes plus the text for each slot, used or not. An exact match with the buffer size
  // then leaves no room for extra data.
  for (const CommandRecord& r : records) {
    for (const ParamSlot& slot : r.params) total += 3 + slot.description.size();
  }
  EXPECT_EQ(bytes.size(), total);  // no header, count, terminator or padding
}

TEST(CommandResourceTest, RejectsMalformedResources) {
  const std::vector<std::uint8_t> good = Db().ResourceBytes();
  const std::vector<CommandRecord> records(Db().Records().begin(), Db().Records().end());
  const std::size_t params_start = CommandRecordsLength(records);
  // Offset of the first parameter record of an opcode.
  const auto slot_offset = [&](int opcode) {
    // Walks the variable-length records from the start of the parameter part, six per opcode. For
    // setvar, opcode 0x16, it steps over 22 * 6 = 132 records. It reads the undamaged bytes, so
    // the offsets are right for a copy that has not been changed yet.
    std::size_t pos = params_start;
    for (int skipped = 0; skipped < opcode * 6; ++skipped) {
      pos += 3 + (good[pos + 1] | (good[pos + 2] << 8));
    }
    return pos;
  };
  // The same damage is done to both places with opposite outcomes: setvar's first slot is a real
  // parameter, waitfanfare's is a leftover.
  const std::size_t setvar_slots = slot_offset(0x16);
  const std::size_t waitfanfare_slots = slot_offset(0x32);

  struct Case {
    std::string what;
    bool accepted;
    // Edits a fresh copy of the good resource in place, so that each row carries just one kind of
    // damage.
    std::function<void(std::vector<std::uint8_t>&)> change;
  };
  // The small indexes all fall in nop's record: byte 0 is the size, 1 the count, 2 and 3 the name
  // length, 4 to 6 the name. Setting byte 3 to 0xFF turns the length 3 into 0xFF03, or 65283. The
  // trailing byte must be refused because nothing in the layout announces where the data ends.
  const std::vector<Case> cases = {
      {"empty", false, [](auto& b) { b.clear(); }},
      {"last byte missing", false, [](auto& b) { b.pop_back(); }},
      {"cut inside the command records", false, [](auto& b) { b.resize(100); }},
      {"cut before the parameter records", false, [&](auto& b) { b.resize(params_start); }},
      {"trailing byte", false, [](auto& b) { b.push_back(0); }},
      {"seven parameters", false, [](auto& b) { b[1] = 7; }},
      {"size disagrees with the parameters", false, [](auto& b) { b[0] = 2; }},
      {"upper-case name", false, [](auto& b) { b[4] = 'N'; }},
      {"duplicate name", false,
       [](auto& b) {
         // Renames nop to "end", the name of opcode 2. It has the same length, so the layout stays
         // intact and only the duplicate can cause the refusal.
         b[4] = 'e';
         b[5] = 'n';
         b[6] = 'd';
       }},
      {"unknown type in a parameter", false, [&](auto& b) { b[setvar_slots] = 9; }},
      {"name length past the end", false, [](auto& b) { b[3] = 0xFF; }},
      {"unknown type in a leftover slot", true, [&](auto& b) { b[waitfanfare_slots] = 9; }},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = good;
    c.change(bytes);
    // The output starts with one record as a marker. After a refusal it must still hold exactly
    // one, which shows that Parse() neither cleared nor filled it on the way to failing.
    std::vector<CommandRecord> out = {CommandRecord{}};
    EXPECT_EQ(CommandDatabase::Parse(bytes, out), c.accepted) << c.what;
    if (!c.accepted) {
      EXPECT_EQ(out.size(), 1u) << c.what << ": output touched on failure";
    }
  }
}

// --- sorted name table and game limits --------------------------------------

TEST(SortedNameTableTest, LooksUpExactLowerCaseKeywords) {
  // This table is built by itself and maps a keyword to its opcode, or to -1 when there is no
  // exact match.
  const SortedNameTable table;
  struct Case {
    std::string_view keyword;
    int opcode;
  };
  // The near misses differ from setvar by one capital, a missing letter, an extra letter or a
  // trailing space, so neither trimming, folding case nor matching prefixes would pass. "a" and
  // "zzz" look for keywords at the two ends of the alphabet.
  const std::vector<Case> cases = {
      {"trnbattle", 0x5C},
      {"trainerbattle", -1},
      {"nop", 0x00},
      {"nop1", 0x01},
      {"bufferitems2", 0xE2},
      {"warp", 0x39},
      {"warp8", 0xE0},
      {"cmd24", 0x24},
      {"setvar", 0x16},
      {"SETVAR", -1},
      {"Setvar", -1},
      {"setvaR", -1},
      {"", -1},
      {"setva", -1},
      {"setvarx", -1},
      {"setvar ", -1},
      {"a", -1},
      {"zzz", -1},
      {"set\xE9var", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(table.OpcodeByName(c.keyword), c.opcode) << c.keyword;

  for (const CommandRecord& record : Db().Records()) {
    // Skipped because the database calls this command trainerbattle, while the keyword table lists
    // it as trnbattle.
    if (record.opcode == 0x5C) continue;
    EXPECT_EQ(table.OpcodeByName(record.name), record.opcode) << record.name;
  }
}

// The limit is the last opcode that a game accepts, itself included. Codes that are not matched
// exactly, such as lower-case or four-letter ones, get the full range up to 0xE2. The three NUL
// characters need an explicit length, as a string_view made from the literal alone would be empty.
TEST(HighestOpcodeTest, LimitsEachGame) {
  struct Case {
    std::string_view game_code;
    int highest;
  };
  const std::vector<Case> cases = {
      {"AXV", 0xC5},
      {"AXP", 0xC5},
      {"BPR", 0xD4},
      {"BPG", 0xD4},
      {"BPE", 0xE2},
      {"", 0xE2},
      {std::string_view("\0\0\0", 3), 0xE2},
      {"bpr", 0xE2},
      {"AXVE", 0xE2},
      {"XYZ", 0xE2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HighestOpcodeForGame(c.game_code), c.highest) << c.game_code;

  // The commands right at each limit, through the name table as the compiler sees them.
  const SortedNameTable table;
  struct Accept {
    std::string_view game_code;
    std::string_view keyword;
    bool accepted;
  };
  // The refused rows sit one past the limit: cmdd5 is 0xD5 against 0xD4 for BPR, and bufferboxname
  // is 0xC6 against 0xC5 for AXP. Comparing with < instead of <= would wrongly refuse waitcry,
  // bufferitems and bufferitems2.
  const std::vector<Accept> accepts = {
      {"BPR", "bufferboxname", true},  {"BPG", "bufferitems", true},
      {"BPR", "cmdd5", false},         {"AXV", "waitcry", true},
      {"AXP", "bufferboxname", false}, {"BPE", "bufferitems2", true},
  };
  for (const Accept& a : accepts) {
    const int opcode = table.OpcodeByName(a.keyword);
    // A missing keyword has to stop the test, because -1 is below every limit and would count as
    // accepted.
    ASSERT_NE(opcode, -1) << a.keyword;
    EXPECT_EQ(opcode <= HighestOpcodeForGame(a.game_code), a.accepted)
        << a.game_code << " " << a.keyword;
  }
}

}  // namespace
}  // namespace korvex
