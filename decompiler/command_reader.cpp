// How each command is read and printed. Commands without a reading of their own
// are read generically, parameter by parameter, from the command table.
#include "decompiler/walk.h"

namespace korvex {
namespace {

// The specials a "wildbattle2" line stands for, by style 0 to 6.
constexpr std::uint16_t kWildBattleSpecials[] = {0x137, 0x138, 0x139, 0x13A, 0x13B, 0x143, 0x156};

// The style is the index in the table, so 0x143 gives 5; a special that is not listed gives -1.
// The loop bound must stay equal to the table's length.
int WildBattleStyle(std::uint16_t special) {
  for (int style = 0; style < 7; ++style) {
    if (kWildBattleSpecials[style] == special) return style;
  }
  return -1;
}

}  // namespace

Walker::Outcome Walker::ReadCommand(std::uint8_t opcode) {
  const CommandRecord& record = db_.Record(opcode);
  Outcome outcome = ReadOwnForm(record);
  // Set here for every form, from the record of the command that began the line, so the readers
  // below only have to fill in next_opcode.
  outcome.terminating = record.facts.ends_flow;
  return outcome;
}

// The commands whose lines are more than their parameters in table order:
// compound forms, names of values, and the game-dependent 0xD3 and 0xD4.
Walker::Outcome Walker::ReadOwnForm(const CommandRecord& record) {
  // Each Byte, Word and Dword call takes the next bytes of the script, so the calls in a case must
  // stay in the order in which the parameters are stored.
  switch (record.opcode) {
    case 0x00:
      ++nop_count_;
      Name(record.name);
      break;
    case 0x06:
    case 0x07:
      Name("if");
      Number(Byte());
      // The line reads "if", the condition byte, then the name of the unconditional command: that
      // of 0x05 for 0x06, that of 0x04 for 0x07.
      Symbol(db_.Record(record.opcode == 0x06 ? 0x05 : 0x04).name);
      FollowedPointer(Dword(), record.facts.target);
      break;
    case 0x0F:
      return ReadLoadPointer(record);
    case 0x1A:
      return ReadCopyVarIfNotZero(record);
    case 0x44:
    case 0x45:
    case 0x46:
    case 0x47:
    case 0x49:
    case 0x4A:
      Name(record.name);
      Item(Word());
      Number(Word());
      break;
    case 0x48:
    case 0x4B:
    case 0x4C:
    case 0x4D:
    case 0x4E:
      Name(record.name);
      Item(Word());
      break;
    case 0x4F:
    case 0x50:
      Name(record.name);
      People(Word());
      FollowedPointer(Dword(), record.facts.target);
      // 0x50 has the layout of 0x4F with two more bytes at the end.
      if (record.opcode == 0x50) {
        Number(Byte());
        Number(Byte());
      }
      break;
    case 0x5C:
      ReadTrainerBattle(record);
      break;
    case 0x75:
      Name(record.name);
      Species(Word());
      Number(Byte());
      Number(Byte());
      break;
    case 0x79:
      Name(record.name);
      Species(Word());
      Number(Byte());
      Item(Word());
      Number(Dword());
      Number(Dword());
      Number(Byte());
      break;
    case 0x7A:
      Name(record.name);
      Species(Word());
      break;
    case 0x7C:
      Name(record.name);
      Attack(Word());
      break;
    case 0x7D:
      Name(record.name);
      Number(Byte());
      LastResultOr(Word(), &Walker::Species);
      break;
    case 0x80:
      Name(record.name);
      Number(Byte());
      Item(Word());
      break;
    case 0x81:
      Name(record.name);
      Number(Byte());
      Decoration(Word());
      break;
    case 0x82:
      Name(record.name);
      Number(Byte());
      Attack(Word());
      break;
    case 0xA1:
      Name(record.name);
      LastResultOr(Word(), &Walker::Species);
      Number(Word());
      break;
    case 0xB6:
      return ReadSetWildBattle(record);
    case 0xD3:
      // The command table's parameters apply to the FireRed family only; for other games the
      // command is one word under a fixed name.
      if (profile_.fire_red_family) {
        ReadGeneric(record);
      } else {
        Name("cmdD3");
        Number(Word());
      }
      break;
    case 0xD4:
      // Outside the FireRed family the command takes no parameters. Within it, the layout is that
      // of 0xE2: a byte, an item word and a word.
      if (!profile_.fire_red_family) {
        Name("cmdD4");
        break;
      }
      [[fallthrough]];
    case 0xE2:
      Name(record.name);
      Number(Byte());
      Item(Word());
      Number(Word());
      break;
    default:
      ReadGeneric(record);
      break;
  }
  return {};
}

void Walker::ReadGeneric(const CommandRecord& record) {
  Name(record.name);
  // Stops after six parameters even when the record counts more.
  for (int i = 0; i < record.param_count && i < 6; ++i) {
    switch (record.params[i].type) {
      case ParamType::kByte:
        Number(Byte());
        break;
      case ParamType::kWord:
        GenericWord(Word());
        break;
      case ParamType::kDword:
        Number(Dword());
        break;
      case ParamType::kPointer:
        FollowedPointer(Dword(), record.facts.target);
        break;
      default:
        break;  // any other type code takes no bytes
    }
  }
}

// A pointer parameter, followed into the queue of what the command points to;
// texts and braille get their comment.
void Walker::FollowedPointer(std::uint32_t pointer, PointerTarget target) {
  switch (target) {
    case PointerTarget::kScript:
      return Pointer(pointer, &scripts_, ItemKind::kScript);
    case PointerTarget::kString:
      Pointer(pointer, &strings_, ItemKind::kString);
      return TextComment(pointer, 'S');
    case PointerTarget::kBraille:
      Pointer(pointer, &braille_, ItemKind::kBraille);
      return TextComment(pointer, 'B');
    case PointerTarget::kMovement:
      return Pointer(pointer, &moves_, ItemKind::kMovement);
    case PointerTarget::kMart:
      return Pointer(pointer, &marts_, ItemKind::kMart);
    case PointerTarget::kNativeCode:
      // Native code is printed as a plain number and put in no queue, so the walk does not try to
      // read it as script or data.
      return Number(pointer);
    case PointerTarget::kAny:
      break;
  }
  Pointer(pointer);
}

// Reads one byte past the command when the bank is 0, to see whether 0x09 follows. 0F 00, a
// pointer, 09 06 becomes one msgbox line with type 6. A nonzero bank returns before that byte is
// touched, and its pointer is not queued as a string.
Walker::Outcome Walker::ReadLoadPointer(const CommandRecord& record) {
  Outcome outcome;
  const std::uint8_t bank = Byte();
  const std::uint32_t pointer = Dword();
  if (bank != 0) {
    Name(record.name);
    Number(bank);
    Pointer(pointer);
    return outcome;
  }
  const std::uint8_t next = Byte();
  if (next == 0x09) {
    const std::uint8_t type = Byte();
    Name("msgbox");
    Pointer(pointer, &strings_, ItemKind::kString);
    MessageType(type);
  } else {
    Name(record.name);
    Number(0);
    Pointer(pointer, &strings_, ItemKind::kString);
    // This byte is already consumed and is the opcode of the next command, so it goes back to the
    // caller instead of being lost.
    outcome.next_opcode = next;
  }
  TextComment(pointer, 'S');
  return outcome;
}

// copyvarifnotzero 0x8000 starts the item-gift forms. A form is taken only when
// every byte of it is what the compiler writes for it, so the line compiles back
// to the same bytes; anything else is the command's own line.
Walker::Outcome Walker::ReadCopyVarIfNotZero(const CommandRecord& record) {
  // Where the parameters start. Nothing is printed until a form has matched in full, so setting
  // pos_ back is enough to undo a failed attempt.
  const std::uint64_t start = pos_;
  if (Word() == 0x8000) {
    const std::uint16_t item = Word();
    const std::uint8_t next = Byte();
    if (next == 0x09) {
      const std::uint8_t type = Byte();
      if (type == 7) {
        Name("giveitem3");
        GiftDecoration(item);
        return {};
      }
      if (type == 8 && profile_.emerald_statements) {
        Name("registernav");
        Number(item);
        return {};
      }
    } else if (next == 0x1A) {
      // A second copyvarifnotzero, which must set 0x8001 to the amount. The parameters 00 80 0D
      // 00, then 1A 01 80 01 00, then 09 00 give giveitem with item 13, amount 1 and type 0.
      const std::uint16_t variable = Word();
      const std::uint16_t amount = Word();
      const std::uint8_t opcode = Byte();
      const std::uint8_t argument = Byte();
      if (variable == 0x8001 && opcode == 0x09) {
        Name("giveitem");
        LastResultOr(item, &Walker::Item);
        Number(amount);
        GiftType(argument);
        return {};
      }
      // A third copyvarifnotzero, into 0x8002. Its variable is stored low byte first, so argument
      // already holds the 0x02, and the last test reads the 0x80 only when the others have passed.
      if (variable == 0x8001 && opcode == 0x1A && argument == 0x02 && Byte() == 0x80) {
        const std::uint16_t song = Word();
        const std::uint8_t call = Byte();
        const std::uint8_t function = Byte();
        if (call == 0x09 && function == 0x09) {
          Name("giveitem2");
          LastResultOr(item, &Walker::Item);
          Number(amount);
          Number(song);
          return {};
        }
      }
    }
  }
  pos_ = start;
  ReadGeneric(record);
  return {};
}

// Looks past the command for the battle that usually follows it. 0xB7 folds into wildbattle, and
// 0x25 with a listed special and then 0x27 folds into wildbattle2: 25 38 01 27 gives style 1. The
// parameters are read first and printed last because the name depends on those later bytes.
Walker::Outcome Walker::ReadSetWildBattle(const CommandRecord& record) {
  Outcome outcome;
  const std::uint16_t species = Word();
  const std::uint8_t level = Byte();
  const std::uint16_t item = Word();
  const std::uint8_t next = Byte();
  int style = -1;
  if (next == 0x25) {
    // The position after the 0x25, not before it: that byte is handed on through next_opcode, so
    // going back further would read it twice.
    const std::uint64_t resume = pos_;
    style = WildBattleStyle(Word());
    if (style < 0 || Byte() != 0x27) {
      style = -1;
      pos_ = resume;
    }
  }
  if (next == 0xB7) {
    Name("wildbattle");
  } else if (style >= 0) {
    Name("wildbattle2");
  } else {
    Name(record.name);
    outcome.next_opcode = next;
  }
  Species(species);
  Number(level);
  Item(item);
  // Only wildbattle2 gets here with a style; with 0xB7 as the next byte, style has kept its -1.
  if (style >= 0) Number(style);
  return outcome;
}

// The kind decides how many pointers follow the two words: one for 3, three for 1, 2, 4 and 7,
// four for 6 and 8, and two for any other value. A wrong count would make the walk read the next
// command from the middle of a pointer.
void Walker::ReadTrainerBattle(const CommandRecord& record) {
  const std::uint8_t kind = Byte();
  Name(record.name);
  Number(kind);
  Number(Word());
  Number(Word());
  Pointer(Dword(), &strings_, ItemKind::kString);
  if (kind == 3) return;
  Pointer(Dword(), &strings_, ItemKind::kString);
  if (kind == 1 || kind == 2) {
    Pointer(Dword(), &scripts_, ItemKind::kScript);
  } else if (kind == 4 || kind == 7) {
    Pointer(Dword(), &strings_, ItemKind::kString);
  } else if (kind == 6 || kind == 8) {
    Pointer(Dword(), &strings_, ItemKind::kString);
    Pointer(Dword(), &scripts_, ItemKind::kScript);
  }
}

}  // namespace korvex
