/*
 * Expands the compiler's own words, such as msgbox, if and trainerbattle, into native command
 * bytes. AddMacroWords enters a measuring and a writing function for each word: measuring grows
 * the context by the word's size, writing checks the room, logs the values and hands over the
 * bytes. The two must agree on the size, or what follows lands elsewhere than measured. Parameters
 * are read in order and each is logged before the next is read, so the values ahead of a bad one
 * are already in the log when it fails.
 */
#include <algorithm>
#include <optional>
#include <string>

#include "compiler/number_reader.h"
#include "compiler/statement_table.h"

// The compiler's own words, each a fixed sequence of native commands.
namespace korvex::compiler {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Parameters count from 1, as tokens[0] is the keyword. The unused context gives Byte and Word the
// same call form as Pointer, which needs it for labels and banking.
std::uint32_t Byte(const CompileContext&, const Statement& s, std::size_t i) {
  return ReadValue(s.Param(i), ParamType::kByte);
}
std::uint32_t Word(const CompileContext&, const Statement& s, std::size_t i) {
  return ReadValue(s.Param(i), ParamType::kWord);
}
std::uint32_t Pointer(const CompileContext& context, const Statement& s, std::size_t i) {
  return ReadPointer(context, s.Param(i));
}

void Put(Bytes& out, std::initializer_list<std::uint8_t> literal) {
  out.insert(out.end(), literal);
}

// "12 - (--) - GIVEITEM [+12]" and friends.
void LogHead(CompileContext& context, std::string_view code, std::string_view keyword,
             std::string_view suffix, std::size_t size) {
  context.LogStatement("(" + std::string(code) + ") - " + ShownUpper(keyword) +
                       std::string(suffix) + " [+" + std::to_string(size) + "]");
}

// Measuring a word of fixed size.
template <std::size_t kSize>
void Grow(CompileContext& context, const Statement&) {
  context.Grow(kSize);
}

// The eight bytes are 0F 00, the text pointer in four, then 09 and the type. The head line shows
// tokens[0] because "message" shares this writer.
void WriteMsgbox(CompileContext& context, const Statement& s) {
  context.CheckRoom(8);
  LogHead(context, "0F", s.tokens[0], " (native)", 8);
  std::uint32_t text = Pointer(context, s, 1);
  context.LogValue("pText =", text);
  std::uint32_t type = Byte(context, s, 2);
  context.LogValue("bType =", type);
  Bytes out{0x0F, 0x00};
  AppendLittleEndian(out, text, 4);
  Put(out, {0x09, static_cast<std::uint8_t>(type)});
  context.Write(out);
}

// Writes opcode, condition and a four-byte target, six bytes in either form. "if 1 goto @x" has
// its target in parameter 3 and gives 06 01 and the pointer; "if 1 @x" has no kind, so parameter 2
// is itself the target and the opcode stays 07.
void WriteIf(CompileContext& context, const Statement& s) {
  context.CheckRoom(6);
  context.LogStatement("(\?\?) - IF (native) [+6]");
  std::uint32_t condition = Byte(context, s, 1);
  context.LogValue("bCondition =", condition);
  std::string_view kind = s.Param(2);
  std::uint8_t opcode = 0x07;
  std::size_t target = 2;
  if (kind == "goto" || kind == "jump") {
    opcode = 0x06;
    target = 3;
    context.LogLine(" This is a jumping IF, 0x06.");
  } else if (kind == "call" || kind == "gosub") {
    target = 3;
    context.LogLine(" This is a calling IF, 0x07.");
  } else {
    context.LogLine(" No kind specified. Assuming call.");
  }
  std::uint32_t pointer = Pointer(context, s, target);
  context.LogValue("pTarget =", pointer);
  Bytes out{opcode, static_cast<std::uint8_t>(condition)};
  AppendLittleEndian(out, pointer, 4);
  context.Write(out);
}

// "else" becomes call or goto with one target; "else @x 1" keeps both parameters
// and then has one too many for call.
void ElseAsNative(CompileContext& context, const Statement& s) {
  std::string_view kind = s.Param(1);
  bool jump = kind == "goto" || kind == "jump";
  bool call = kind == "call" || kind == "gosub";
  // The rewritten statement keeps the source line but has the native keyword as its tokens[0], so
  // the opcode lookup, the count check and the log all treat it as a plain call or goto.
  Statement rewritten{s.line, {}};
  rewritten.tokens.push_back(jump ? "goto" : "call");
  if (jump || call) {
    rewritten.tokens.push_back(s.Param(2));
  } else {
    rewritten.tokens.insert(rewritten.tokens.end(), s.tokens.begin() + 1, s.tokens.end());
  }
  int opcode = context.names.OpcodeByName(rewritten.tokens[0]);
  // The table holds this function for both passes, so the pass decides here which half of the
  // native pair runs.
  if (context.pass == Pass::kMeasure) {
    MeasureNative(context, rewritten, opcode);
  } else {
    WriteNative(context, rewritten, opcode);
  }
}

// Parameters (after the kind) by battle kind.
std::size_t TrainerBattleCount(std::uint32_t kind) {
  // The count includes the kind, the index and the reserved word, so the rest are pointers: one
  // for kind 3, three for kinds 1, 2, 4 and 7, four for 6 and 8, and two for the others.
  switch (kind) {
    case 3:
      return 4;
    case 1:
    case 2:
    case 4:
    case 7:
      return 6;
    case 6:
    case 8:
      return 7;
    default:
      return 5;
  }
}

// Six bytes for the opcode, the kind and two words, plus four for each parameter past the third:
// count 4 gives 4 * 5 - 10 = 10, count 5 gives 14. The arithmetic is unsigned, so the count has to
// be checked first.
std::size_t TrainerBattleSize(std::size_t count) {
  return 4 * (count + 1) - 10;
}

// The count depends on the value of the kind, so the table leaves it unchecked and it is checked
// here. The kind must therefore already read as a byte in the measuring pass.
void MeasureTrainerBattle(CompileContext& context, const Statement& s) {
  std::size_t count = TrainerBattleCount(Byte(context, s, 1));
  context.CheckCount(s, count);
  context.Grow(static_cast<std::int64_t>(TrainerBattleSize(count)));
}

// Takes the count from the statement itself and relies on the measuring pass having matched it to
// the kind. The kind then only fills its byte and picks the log labels.
void WriteTrainerBattle(CompileContext& context, const Statement& s) {
  std::uint32_t kind = Byte(context, s, 1);
  std::size_t count = s.ParamCount();
  std::size_t size = TrainerBattleSize(count);
  context.CheckRoom(static_cast<std::int64_t>(size));
  context.LogStatement("(5C) - TRAINERBATTLE [+" + std::to_string(size) + "]");
  context.LogValue("bKind =", kind);
  std::uint32_t battle = Word(context, s, 2);
  context.LogValue("iIndex =", battle);
  std::uint32_t reserved = Word(context, s, 3);
  context.LogValue("iReserved =", reserved);
  Bytes out{0x5C, static_cast<std::uint8_t>(kind)};
  AppendLittleEndian(out, battle, 2);
  AppendLittleEndian(out, reserved, 2);
  static constexpr std::string_view kWithChallenge[] = {
      "pChallenge =", "pDefeat =", "pSpecial =", "pSpecial2 ="};
  for (std::size_t i = 4; i <= count; ++i) {
    std::uint32_t pointer = Pointer(context, s, i);
    std::size_t slot = i - 4;
    // Kind 3 has no challenge text, so its first pointer is the defeat text. For the other kinds
    // the slot is capped at 3 to stay inside the four labels.
    std::string_view label = kind == 3 ? (slot == 0 ? "pDefeat =" : "pSpecial =")
                                       : kWithChallenge[std::min<std::size_t>(slot, 3)];
    context.LogValue(label, pointer);
    AppendLittleEndian(out, pointer, 4);
  }
  context.Write(out);
}

// Sets variable 0x8000 + slot with copyvarifnotzero.
void SetVariable(Bytes& out, std::uint8_t slot, std::uint32_t value) {
  // The variable number is stored low byte first, so slot 1 becomes 01 80. Each call adds five
  // bytes, which the callers' sizes count on.
  Put(out, {0x1A, slot, 0x80});
  AppendLittleEndian(out, value, 2);
}

// Sets 0x8000, 0x8001, ... to the word parameters, then calls a standard function:
// `function`, or for giveitem the byte parameter after the words.
void WriteVariablesThenCallstd(CompileContext& context, const Statement& s, std::size_t size,
                               std::initializer_list<std::string_view> labels,
                               std::optional<std::uint8_t> function) {
  // The size given by the caller must be five bytes for each label plus two for the closing call:
  // 7 for one label, 12 for two, 17 for three. "giveitem 1 2 3" gives 1A 00 80 01 00, 1A 01 80 02
  // 00, 09 03.
  context.CheckRoom(static_cast<std::int64_t>(size));
  LogHead(context, "--", s.tokens[0], "", size);
  Bytes out;
  std::size_t i = 1;
  for (std::string_view label : labels) {
    std::uint32_t value = Word(context, s, i);
    context.LogValue(label, value);
    SetVariable(out, static_cast<std::uint8_t>(i - 1), value);
    ++i;
  }
  // After the loop i stands on the first parameter without a label, which is the function number
  // when the caller fixed none.
  if (!function) {
    std::uint32_t type = Byte(context, s, i);
    context.LogValue("bType =", type);
    function = static_cast<std::uint8_t>(type);
  }
  Put(out, {0x09, *function});
  context.Write(out);
}

void WriteGiveItem(CompileContext& context, const Statement& s) {
  WriteVariablesThenCallstd(context, s, 12, {"iItem =", "iQuantity ="}, std::nullopt);
}

// All three parameters go into variables here, so the function number is fixed instead of read
// from the statement.
void WriteGiveItem2(CompileContext& context, const Statement& s) {
  WriteVariablesThenCallstd(context, s, 17, {"iItem =", "iQuantity =", "iSoundEffect ="}, 0x09);
}

// giveitem3 and registernav: one variable, then standard function 7 or 8.
template <std::uint8_t kFunction>
void WriteOneVariable(CompileContext& context, const Statement& s) {
  WriteVariablesThenCallstd(context, s, 7, {"iItem ="}, kFunction);
}

// Appends the six bytes both wild battle words begin with: B6, the species word, the level byte
// and the item word. The caller has to check the room and log the head line beforehand, since this
// already logs values.
void WriteWildBattleStart(CompileContext& context, const Statement& s, Bytes& out) {
  std::uint32_t species = Word(context, s, 1);
  context.LogValue("iSpecies =", species);
  std::uint32_t level = Byte(context, s, 2);
  context.LogValue("bLevel =", level);
  std::uint32_t item = Word(context, s, 3);
  context.LogValue("iHeldItem =", item);
  out.push_back(0xB6);
  AppendLittleEndian(out, species, 2);
  out.push_back(static_cast<std::uint8_t>(level));
  AppendLittleEndian(out, item, 2);
}

void WriteWildBattle(CompileContext& context, const Statement& s) {
  context.CheckRoom(7);
  LogHead(context, "--", s.tokens[0], "", 7);
  Bytes out;
  WriteWildBattleStart(context, s, out);
  out.push_back(0xB7);
  context.Write(out);
}

// Six shared bytes, then 25 with a special number in two bytes, then 27, ten in all. Style 5 picks
// 0x143 and so writes 25 43 01 27.
void WriteWildBattle2(CompileContext& context, const Statement& s) {
  context.CheckRoom(10);
  LogHead(context, "--", s.tokens[0], "", 10);
  Bytes out;
  WriteWildBattleStart(context, s, out);
  std::uint32_t style = Byte(context, s, 4);
  context.LogValue("bStyle =", style);
  static constexpr std::uint16_t kSpecials[] = {0x137, 0x138, 0x139, 0x13A, 0x13B, 0x143, 0x156};
  // The bound protects the table of seven: a style from 7 up is accepted and gets the same special
  // as style 0.
  std::uint16_t special = style < 7 ? kSpecials[style] : 0x137;
  out.push_back(0x25);
  AppendLittleEndian(out, special, 2);
  out.push_back(0x27);
  context.Write(out);
}

// The parameter is read and stored as a word, so 0x1234 gives D3 34 12, the three bytes that were
// measured.
void WriteCmdD3(CompileContext& context, const Statement& s) {
  context.CheckRoom(3);
  context.LogStatement("(D3) - CMDD3 [+3]");
  std::uint32_t value = Word(context, s, 1);
  context.LogValue("bByte =", value);
  Bytes out{0xD3};
  AppendLittleEndian(out, value, 2);
  context.Write(out);
}

void WriteCmdD4(CompileContext& context, const Statement&) {
  context.CheckRoom(1);
  context.LogStatement("(D4) - CMDD4 [+1]");
  context.Write(Bytes{0xD4});
}

// For words with an exact parameter count. Their writers log a head line of their own, hence
// log_keyword is off.
StatementKind Fixed(std::size_t count, StatementFn measure, StatementFn write) {
  return {
      .count = count, .needs_org = true, .log_keyword = false, .measure = measure, .write = write};
}

}  // namespace

// Each size given to Grow here must equal the one its writer passes to CheckRoom; changing a
// sequence means changing both. Words limited to Emerald get their flag set on a copy before it is
// stored, as Fixed does not take it.
void AddMacroWords(StatementTable& table) {
  StatementKind msgbox = Fixed(2, &Grow<8>, &WriteMsgbox);
  table["msgbox"] = msgbox;
  table["message"] = msgbox;
  // "if" and "else" take a varying number of words because the kind may be left out, so only a
  // minimum is set here.
  table["if"] = {.count_rule = CountRule::kAtLeastOne,
                 .needs_org = true,
                 .log_keyword = false,
                 .measure = &Grow<6>,
                 .write = &WriteIf};
  table["else"] = {.count_rule = CountRule::kAtLeastOne,
                   .needs_org = true,
                   .log_keyword = false,
                   .measure = &ElseAsNative,
                   .write = &ElseAsNative};
  table["trainerbattle"] = {.count_rule = CountRule::kUnchecked,
                            .needs_org = true,
                            .log_keyword = false,
                            .measure = &MeasureTrainerBattle,
                            .write = &WriteTrainerBattle};
  table["giveitem"] = Fixed(3, &Grow<12>, &WriteGiveItem);
  table["giveitem2"] = Fixed(3, &Grow<17>, &WriteGiveItem2);
  table["giveitem3"] = Fixed(1, &Grow<7>, &WriteOneVariable<0x07>);
  table["wildbattle"] = Fixed(3, &Grow<7>, &WriteWildBattle);
  table["wildbattle2"] = Fixed(4, &Grow<10>, &WriteWildBattle2);
  StatementKind registernav = Fixed(1, &Grow<7>, &WriteOneVariable<0x08>);
  registernav.emerald_only = true;
  table["registernav"] = registernav;
  StatementKind cmdd3 = Fixed(1, &Grow<3>, &WriteCmdD3);
  cmdd3.emerald_only = true;
  table["cmdd3"] = cmdd3;
  StatementKind cmdd4 = Fixed(0, &Grow<1>, &WriteCmdD4);
  cmdd4.emerald_only = true;
  table["cmdd4"] = cmdd4;
}

}  // namespace korvex::compiler
