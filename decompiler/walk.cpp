/*
 * Follows scripts through the ROM from one or more start offsets, writing each command as source
 * text where text is wanted. The byte readers, the script loop and the level-script reader share
 * the cursor pos_, and Pointer queues the targets it is told to follow, so the queues grow while
 * they are being worked through. Run reads data items after the scripts; RunScripts reads scripts
 * alone. Labels and comment texts are not known while commands are written, so they stand in out_
 * as control-character markers until TakeText replaces them.
 */
#include "decompiler/walk.h"

namespace korvex {
namespace {

constexpr std::string_view kScriptSeparator = "---------------";

// Collects digits from the lowest up and writes them in reverse: 0x1A is stored as 'A', '1' and
// comes out as "1A". The do loop makes 0 come out as "0".
void AppendHex(std::string& out, std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char buffer[8];
  int n = 0;
  do {
    buffer[n++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (n > 0) out += buffer[--n];
}

}  // namespace

// headers_ reads the folder from settings_, since the parameter has been moved from by then;
// settings_ must therefore be declared before headers_.
Walker::Walker(const RomImage& rom, WalkSettings settings)
    : rom_(rom),
      db_(CommandDatabase::Instance()),
      settings_(std::move(settings)),
      length_(rom.Length()),
      profile_(rom.Profile()),
      headers_(settings_.program_folder) {
  highest_opcode_ = profile_.highest_opcode;
  const DecompileMode mode = settings_.options.mode;
  std_names_ = mode != DecompileMode::kStrict && settings_.std_header_present;
  enhanced_ = mode == DecompileMode::kEnhanced;
  comments_ = settings_.options.comments;
  refactor_ = settings_.options.refactoring && settings_.mode == WalkMode::kDecompile;
  text_ = settings_.mode != WalkMode::kPointers;
  cc_ = settings_.options.CommentChars();
  level_script_ = settings_.level_script;
}

// Past the end of the ROM this gives 0 but still advances pos_, which is how the loops comparing
// pos_ with length_ notice that they ran out.
std::uint8_t Walker::Byte() {
  const std::uint64_t at = pos_++;
  return at < length_ ? rom_.ReadByte(static_cast<std::uint32_t>(at)) : 0;
}

// The low byte comes first, and is read in its own statement to fix the order: 34 12 gives 0x1234.
std::uint16_t Walker::Word() {
  const std::uint16_t low = Byte();
  return static_cast<std::uint16_t>(low | Byte() << 8);
}

std::uint32_t Walker::Dword() {
  // Pointer reports this as the field's offset, so no other Dword may come between reading a
  // pointer and passing it on.
  dword_at_ = static_cast<std::uint32_t>(pos_);
  const std::uint32_t low = Word();
  return low | static_cast<std::uint32_t>(Word()) << 16;
}

void Walker::Run(std::uint32_t start) {
  out_.reserve(4096);
  scripts_.Add(start);
  ReadScripts();
  // Scripts queue the strings, movements and marts they use, so those queues are complete only
  // now. Measuring needs just the end of the first script.
  if (settings_.mode != WalkMode::kMeasure) ReadDataItems();
  if (WalkTrace* trace = settings_.trace) {
    const auto read = [](const OffsetQueue& queue, std::vector<std::uint32_t>& to) {
      for (const std::uint32_t offset : queue.entries()) {
        if (offset != 0) to.push_back(offset);
      }
    };
    read(strings_, trace->strings);
    read(braille_, trace->braille);
    read(moves_, trace->movements);
    read(marts_, trace->marts);
  }
}

void Walker::RunScripts(std::span<const std::uint32_t> starts) {
  // No data items are read after the scripts; without text nothing needs their labels.
  queue_items_ = text_;
  scripts_.Reserve(starts.size());
  // Zeros are left out here because ReadScripts stops at the first one and would drop the starts
  // after it.
  for (const std::uint32_t start : starts) {
    if (start != 0) scripts_.Add(start);
  }
  ReadScripts();
}

void Walker::ReadScripts() {
  // Reading a script may add more, so the size is looked up again on each pass.
  for (std::size_t i = 0; i < scripts_.size(); ++i) {
    if (settings_.mode == WalkMode::kMeasure && i > 0) break;
    // A script at offset 0 is never read, nor anything queued after it.
    if (scripts_[i] == 0) break;
    scripts_read_ = i + 1;
    ReadScript(i);
  }
}

void Walker::ReadScript(std::size_t index) {
  const std::uint32_t offset = scripts_[index];
  nop_count_ = 0;
  bool ended = false;
  WalkTrace::Script* traced = nullptr;
  SeparatorLine();
  OrgLine(offset, refactor_ ? std::optional(Label(ItemKind::kScript, index)) : std::nullopt);
  pos_ = offset;
  script_at_ = offset;
  if (index == 0 && level_script_) {
    ReadLevelScriptHeader();
    ended = true;
    level_script_ = false;
  } else {
    if (settings_.trace != nullptr) {
      traced = &settings_.trace->scripts.emplace_back();
      traced->offset = offset;
      traced->end = offset;
    }
    std::uint8_t opcode = Byte();
    // An opcode above the game's highest leaves the loop with ended still false.
    while (opcode <= highest_opcode_) {
      command_at_ = static_cast<std::uint32_t>(pos_ - 1);
      opcode_ = opcode;
      const std::uint64_t command = pos_ - 1;
      const Outcome outcome = ReadCommand(opcode);
      if (traced != nullptr) {
        // A look-ahead opcode belongs to the next command.
        const std::uint64_t end = outcome.next_opcode ? pos_ - 1 : pos_;
        traced->commands.push_back(static_cast<std::uint32_t>(command));
        traced->end = static_cast<std::uint32_t>(std::min<std::uint64_t>(end, length_));
      }
      Line();
      // The command has already consumed the next opcode, so calling Byte() here would skip one.
      if (outcome.next_opcode) {
        opcode = *outcome.next_opcode;
        continue;
      }
      // Leaving here keeps ended false: measuring then gives 0, and erasing adds no range for this
      // script.
      if (nop_count_ > 14 || pos_ >= length_) break;
      if (outcome.terminating) {
        ended = true;
        break;
      }
      opcode = Byte();
    }
  }
  if (ended) Line();
  if (traced != nullptr) traced->ended = ended;
  if (settings_.mode == WalkMode::kMeasure)
    measured_end_ = ended ? static_cast<std::uint32_t>(pos_) : 0;
  if (settings_.mode == WalkMode::kErase && ended) AddRange(offset, pos_);
}

// Reads entries of a kind byte and a pointer until a kind of 0. Kinds 2 and 4 point to a table
// holding the script pointer; the other kinds up to 7 point to a script directly. The tables are
// collected on the way and written after the header, each under its own "#org".
void Walker::ReadLevelScriptHeader() {
  while (true) {
    const std::uint8_t kind = Byte();
    if (kind == 0) break;
    if (kind > 7) {
      // Not a header entry: an ordinary command, and the header goes on after it.
      if (kind > highest_opcode_) throw LevelScriptFailure{};
      const Outcome outcome = ReadCommand(kind);
      Line();
      if (outcome.next_opcode || outcome.terminating || pos_ >= length_) {
        throw LevelScriptFailure{};
      }
      continue;
    }
    Name("#raw");
    Number(kind);
    Line();
    Name("#raw pointer");
    const std::uint32_t pointer = Dword();
    if (kind != 2 && kind != 4) {
      Pointer(pointer, &scripts_, ItemKind::kScript);
      Line();
      continue;
    }
    Pointer(pointer);
    Line();
    // A pointer below kRomBase wraps round to a very large offset, so the single comparison
    // rejects it too.
    const std::uint32_t table = pointer - kRomBase;
    if (table >= length_) throw LevelScriptFailure{};
    const std::uint64_t resume = pos_;
    pos_ = table;
    // Braces guarantee left-to-right evaluation, which the cursor depends on: words at +0 and +2,
    // the pointer at +4, then the word at +8. Parentheses would not fix that order.
    TableEntry entry{table, Word(), Word(), Dword(), 0};
    entry.after = Word();
    pos_ = resume;
    if (IsRomPointer(entry.script_pointer)) {
      if (tables_.size() >= 255) throw LevelScriptFailure{};
      tables_.push_back(entry);
      scripts_.Add(PointerToOffset(entry.script_pointer));
    }
  }
  Name("#raw");
  Number(0);
  Line();
  for (const TableEntry& entry : tables_) {
    Line();
    SeparatorLine();
    OrgLine(entry.table_offset, std::nullopt);
    Name("#raw word");
    Number(entry.first);
    Line();
    Name("#raw word");
    Number(entry.second);
    Line();
    Name("#raw pointer");
    // The last Dword read was elsewhere, so the field offset is set by hand; the pointer lies
    // after two words, at +4.
    dword_at_ = entry.table_offset + 4;
    Pointer(entry.script_pointer, &scripts_, ItemKind::kScript);
    Line();
    Name("#raw word");
    Number(entry.after);
    Line();
  }
}

// Text pieces.

void Walker::Line() {
  if (text_) out_ += "\r\n";
}

void Walker::SeparatorLine() {
  if (!comments_ || !text_) return;
  out_ += cc_;
  out_ += kScriptSeparator;
  Line();
}

// Adds no space, while Number and Symbol each put one in front: a line is one Name followed by its
// operands.
void Walker::Name(std::string_view name) {
  if (text_) out_ += name;
}

void Walker::Number(std::uint32_t value) {
  if (!text_) return;
  out_ += " 0x";
  AppendHex(out_, value);
}

void Walker::Symbol(std::string_view name) {
  if (!text_) return;
  out_ += ' ';
  out_ += name;
}

void Walker::GenericWord(std::uint16_t value) {
  if (std_names_) {
    if (value == 0x800C) return Symbol("PLAYERFACING");
    if (value == 0x800D) return Symbol("LASTRESULT");
    if (value == 0x800F) return Symbol("LASTTALKED");
  }
  Number(value);
}

void Walker::MessageType(std::uint8_t value) {
  static constexpr std::string_view kNames[] = {"MSG_FACE", "MSG_SIGN", "MSG_KEEPOPEN", "MSG_YESNO",
                                                "MSG_NORMAL"};
  // The names start at value 2: 2 gives MSG_FACE, 6 gives MSG_NORMAL, and 7 is written as 0x7.
  if (std_names_ && value >= 2 && value <= 6) return Symbol(kNames[value - 2]);
  Number(value);
}

void Walker::GiftType(std::uint8_t value) {
  if (std_names_ && value == 0) return Symbol("MSG_OBTAIN");
  if (std_names_ && value == 1) return Symbol("MSG_FIND");
  Number(value);
}

void Walker::People(std::uint16_t value) {
  if (std_names_) {
    if (value == 0xFF) return Symbol("MOVE_PLAYER");
    if (value == 0x7F) return Symbol("MOVE_CAMERA");
    if (value == 0x800F) return Symbol("LASTTALKED");
  }
  Number(value);
}

void Walker::LastResultOr(std::uint16_t value, void (Walker::*otherwise)(std::uint16_t)) {
  if (std_names_ && value == 0x800D) return Symbol("LASTRESULT");
  (this->*otherwise)(value);
}

void Walker::Item(std::uint16_t value) {
  HeaderValue(HeaderFile::kItems, value, value + 1u, value <= 376);
}

void Walker::Species(std::uint16_t value) {
  HeaderValue(HeaderFile::kSpecies, value, value + 1u, value <= 411);
}

void Walker::Attack(std::uint16_t value) {
  HeaderValue(HeaderFile::kAttacks, value, value + 1u, value <= 354);
}

void Walker::Decoration(std::uint16_t value) {
  HeaderValue(HeaderFile::kItems, value, value + 378u, value >= 1 && value <= 120);
}

void Walker::GiftDecoration(std::uint16_t value) {
  HeaderValue(HeaderFile::kItems, value, value + 378u, value <= 376);
}

void Walker::HeaderValue(HeaderFile file, std::uint16_t value, std::uint32_t line, bool in_range) {
  if (!text_) return;
  if (!enhanced_ || !in_range) return Number(value);
  if (const auto name = headers_.NameOnLine(file, line)) {
    Symbol(*name);
  } else {
    Number(value);
  }
  // Must follow the write above, as it searches out_ for the header's name prefix.
  CheckInclude(file);
}

void Walker::Pointer(std::uint32_t pointer, OffsetQueue* follow, ItemKind kind) {
  if (!IsRomPointer(pointer)) return Number(pointer);
  const std::uint32_t target = PointerToOffset(pointer);
  // With no target set, value_or returns the pointer's own target and every ROM pointer is
  // reported, followed or not.
  if (settings_.pointer_use && settings_.pointer_target.value_or(target) == target) {
    settings_.pointer_use({script_at_, command_at_, opcode_, dword_at_, target});
  }
  if (follow != nullptr) {
    if (!queue_items_ && follow != &scripts_) return;
    // Add gives a target queued earlier its existing index, so repeated pointers share one label.
    const std::size_t index = follow->Add(target);
    if (!text_) return;
    if (!refactor_) return Number(pointer);
    // Resolved to the item's label once the run knows which items are written.
    out_ += " \x03";
    out_ += static_cast<char>(kind);
    AppendHex(out_, static_cast<std::uint32_t>(index));
    out_ += ':';
    AppendHex(out_, pointer);
    out_ += '\x04';
    return;
  }
  if (!refactor_) return Number(pointer);
  // A pointer the walk does not follow still names an item when it points at one.
  out_ += " \x03g";
  AppendHex(out_, pointer);
  out_ += '\x04';
}

void Walker::TextComment(std::uint32_t pointer, char kind) {
  if (!comments_ || !text_ || !IsRomPointer(pointer)) return;
  // The text is known once the data items are read; a placeholder holds its place.
  out_ += ' ';
  out_ += cc_;
  out_ += "\"\x01";
  out_ += kind;
  // The comment maps are keyed by file offset, not by pointer.
  AppendHex(out_, PointerToOffset(pointer));
  out_ += "\x02\"";
}

void Walker::OrgLine(std::uint32_t offset, std::optional<std::string> label) {
  Name("#org");
  if (label) {
    Symbol(*label);
  } else {
    Number(offset);
  }
  Line();
}

void Walker::SectionBanner(std::string_view title, int hyphens) {
  const std::string rule = cc_ + std::string(hyphens, '-');
  Line();
  out_ += rule;
  Line();
  out_ += cc_;
  out_ += title;
  Line();
  out_ += rule;
  Line();
}

// Labels depend only on the place in the queue, so entries must not be reordered once markers are
// written. Script 0 is "@start" and script 1 "@snippet1", while string 0 is "@string1".
std::string Walker::Label(ItemKind kind, std::size_t index) const {
  switch (kind) {
    case ItemKind::kScript:
      return index == 0 ? "@start" : "@snippet" + std::to_string(index);
    case ItemKind::kString:
      return "@string" + std::to_string(index + 1);
    case ItemKind::kBraille:
      return "@braille" + std::to_string(index + 1);
    case ItemKind::kMovement:
      return "@move" + std::to_string(index + 1);
    case ItemKind::kMart:
      return "@mart" + std::to_string(index + 1);
  }
  return {};
}

void Walker::AddRange(std::uint32_t begin, std::uint64_t end) {
  // Clipped before narrowing to 32 bits: in a ROM of 0x1000 bytes, 0xFF0 to 0x1010 becomes 0xFF0
  // to 0x1000. A range that is empty after that is dropped.
  end = std::min<std::uint64_t>(end, length_);
  if (begin < end) footprint_.push_back({begin, static_cast<std::uint32_t>(end)});
}

}  // namespace korvex
