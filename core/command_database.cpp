/*
 * Fills the command table from compiled-in entries, answers lookups by opcode and by name, and
 * converts the table to and from a packed byte layout. A record's position in the vector has to
 * equal its opcode, because Find and the pass that attaches the game facts index by it.
 * ResourceBytes and Parse walk the same layout in the same order, so a change to one needs the
 * same change in the other. SortedNameTable searches its own sorted copy of the names, and
 * GameNotes turns a record's facts into sentences.
 */
#include "core/command_database.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "core/command_table_data.h"
#include "core/game.h"

namespace korvex {

int ParamWidth(ParamType type) {
  switch (type) {
    case ParamType::kByte:
      return 1;
    case ParamType::kWord:
      return 2;
    case ParamType::kDword:
    case ParamType::kPointer:
      return 4;
  }
  return 0;  // an unknown type code takes no bytes
}

std::string_view ParamTypeName(ParamType type) {
  switch (type) {
    case ParamType::kByte:
      return "byte";
    case ParamType::kWord:
      return "word";
    case ParamType::kDword:
      return "dword";
    case ParamType::kPointer:
      return "pointer";
  }
  return "???";
}

// The function-local static is built on the first call, once even when threads race, and the
// reference stays valid until the program exits.
const CommandDatabase& CommandDatabase::Instance() {
  static const CommandDatabase db;
  return db;
}

CommandDatabase::CommandDatabase() {
  records_.reserve(kCommandCount);
  for (const command_table::CommandEntry& entry : command_table::kEntries) {
    CommandRecord record;
    record.opcode = entry.opcode;
    record.total_size = entry.total_size;
    record.param_count = entry.param_count;
    record.name = entry.name;
    record.description = entry.description;
    for (std::size_t i = 0; i < record.params.size(); ++i) {
      record.params[i].type = entry.params[i].type;
      record.params[i].description = entry.params[i].description;
    }
    records_.push_back(std::move(record));
  }
  // Has to run after the loop above, since it indexes records that must already exist. Opcodes
  // without a fact entry keep the default facts, which depart from nothing.
  for (const command_table::FactEntry& entry : command_table::kFacts)
    records_[entry.opcode].facts = entry.facts;
}

const GameReading& CommandFacts::In(GameFamily family) const {
  // Static, so that the reference returned for an unknown family outlives the call.
  static constexpr GameReading kNone{};
  switch (family) {
    case GameFamily::kRubySapphire:
      return games[0];
    case GameFamily::kFireRedLeafGreen:
      return games[1];
    case GameFamily::kEmerald:
      return games[2];
    case GameFamily::kUnknown:
      break;
  }
  return kNone;
}

const CommandRecord& CommandDatabase::Record(int opcode) const {
  const CommandRecord* record = Find(opcode);
  if (record == nullptr) throw std::out_of_range("opcode outside the command table");
  return *record;
}

const CommandRecord* CommandDatabase::Find(int opcode) const {
  // Negative values are refused before the cast to size_t, so the -1 that OpcodeByName returns for
  // an unknown keyword gives nullptr here.
  if (opcode < 0 || opcode >= static_cast<int>(records_.size())) return nullptr;
  return &records_[static_cast<std::size_t>(opcode)];
}

const CommandRecord* CommandDatabase::FindByName(std::string_view name) const {
  for (const CommandRecord& record : records_) {
    if (record.name == name) return &record;
  }
  return nullptr;
}

namespace {

// Writes a 16-bit length, low byte first, then the raw bytes without a terminator: 300 bytes of
// text start with 0x2C 0x01. Text must stay within 65535 bytes to fit the prefix.
void PutText(std::vector<std::uint8_t>& out, std::string_view text) {
  const auto length = static_cast<std::uint16_t>(text.size());
  out.push_back(static_cast<std::uint8_t>(length & 0xFF));
  out.push_back(static_cast<std::uint8_t>(length >> 8));
  out.insert(out.end(), text.begin(), text.end());
}

// Reads the resource front to back; every read fails once the bytes run out.
class ResourceReader {
 public:
  explicit ResourceReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Byte(std::uint8_t& value) {
    if (pos_ >= bytes_.size()) return false;
    value = bytes_[pos_++];
    return true;
  }

  bool Text(std::string& text) {
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    if (!Byte(low) || !Byte(high)) return false;
    const std::size_t length = low | (static_cast<std::size_t>(high) << 8);
    // pos_ does not pass the end, so this subtraction cannot wrap; a length that claims more than
    // is left fails before the bytes are touched.
    if (bytes_.size() - pos_ < length) return false;
    text.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return true;
  }

  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// Tests explicit ASCII ranges, so the result does not depend on the locale. Upper case,
// underscores and the empty name are refused.
bool IsValidName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

// The sizes the bytecode relies on: a record whose size disagrees with its
// parameters would make the compiler and the decompiler drift apart.
bool IsConsistent(const CommandRecord& record) {
  // Must come before the loop, which would otherwise index past the six slots.
  if (record.param_count > record.params.size()) return false;
  // Starts at 1 for the opcode byte: a command with a word and a pointer has to state 1 + 2 + 4 =
  // 7.
  int size = 1;
  for (std::size_t i = 0; i < record.param_count; ++i) {
    const ParamType type = record.params[i].type;
    // Parse casts a raw byte to ParamType, so values above 3 can arrive here. ParamWidth would
    // count them as 0 bytes, and the sum could still agree.
    if (static_cast<std::uint8_t>(type) > static_cast<std::uint8_t>(ParamType::kPointer)) {
      return false;
    }
    size += ParamWidth(type);
  }
  return size == record.total_size;
}

}  // namespace

// Two passes: first the sizes and texts of the commands, then the parameter slots. Slots beyond
// param_count are written too, so that Parse can read six per command without consulting the
// count.
std::vector<std::uint8_t> CommandDatabase::ResourceBytes() const {
  std::vector<std::uint8_t> out;
  for (const CommandRecord& record : records_) {
    out.push_back(record.total_size);
    out.push_back(record.param_count);
    PutText(out, record.name);
    PutText(out, record.description);
  }
  for (const CommandRecord& record : records_) {
    for (const ParamSlot& slot : record.params) {
      out.push_back(static_cast<std::uint8_t>(slot.type));
      PutText(out, slot.description);
    }
  }
  return out;
}

// Works on a local vector and moves it to out at the very end, so a malformed resource leaves out
// untouched. The facts of the parsed records stay at their defaults.
bool CommandDatabase::Parse(std::span<const std::uint8_t> resource,
                            std::vector<CommandRecord>& out) {
  ResourceReader reader(resource);
  std::vector<CommandRecord> records(kCommandCount);
  std::unordered_set<std::string> names;
  for (std::size_t opcode = 0; opcode < records.size(); ++opcode) {
    CommandRecord& record = records[opcode];
    // The layout stores no opcode; the position of the record supplies it.
    record.opcode = static_cast<std::uint8_t>(opcode);
    if (!reader.Byte(record.total_size) || !reader.Byte(record.param_count) ||
        !reader.Text(record.name) || !reader.Text(record.description)) {
      return false;
    }
    // insert reports false for a name already seen, so two commands cannot share a keyword.
    if (!IsValidName(record.name) || !names.insert(record.name).second) return false;
  }
  for (CommandRecord& record : records) {
    for (ParamSlot& slot : record.params) {
      std::uint8_t type = 0;
      if (!reader.Byte(type) || !reader.Text(slot.description)) return false;
      slot.type = static_cast<ParamType>(type);
    }
    // Possible only now, because the parameter types come in the second part of the layout.
    if (!IsConsistent(record)) return false;
  }
  // Leftover bytes mean the data does not have the expected shape, even if the records so far
  // parsed.
  if (!reader.AtEnd()) return false;
  out = std::move(records);
  return true;
}

SortedNameTable::SortedNameTable(const CommandDatabase& db) {
  entries_.reserve(db.Records().size());
  for (const CommandRecord& record : db.Records()) {
    // In scripts 0x5C is written "trnbattle"; "trainerbattle" is the compiler's macro.
    entries_.emplace_back(record.opcode == 0x5C ? std::string("trnbattle") : record.name,
                          record.opcode);
  }
  // std::string compares by char_traits<char>, which orders as unsigned bytes.
  std::sort(entries_.begin(), entries_.end());
}

// Searches the half-open range [low, high): whatever lies before low sorts below the keyword,
// whatever lies from high on sorts above it. The order used here must match the constructor's
// sort. With 227 entries the first probe is 113, and at most 8 are needed.
int SortedNameTable::OpcodeByName(std::string_view keyword) const {
  std::size_t low = 0;
  std::size_t high = entries_.size();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    const int order = std::string_view(entries_[mid].first).compare(keyword);
    if (order == 0) return entries_[mid].second;
    if (order < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return -1;
}

int HighestOpcodeForGame(std::string_view game_code) {
  switch (FamilyOfGame(game_code)) {
    case GameFamily::kRubySapphire:
      return 0xC5;
    case GameFamily::kFireRedLeafGreen:
      return 0xD4;
    // Emerald and unrecognised codes both end here, so an unknown game is given the full opcode
    // range.
    default:
      return CommandDatabase::kLastOpcode;
  }
}

std::string_view FamilyTitles(GameFamily family) {
  switch (family) {
    case GameFamily::kRubySapphire:
      return "Ruby and Sapphire";
    case GameFamily::kFireRedLeafGreen:
      return "FireRed and LeafGreen";
    case GameFamily::kEmerald:
      return "Emerald";
    case GameFamily::kUnknown:
      break;
  }
  return {};
}

std::vector<std::string> GameNotes(const CommandRecord& record) {
  struct Family {
    GameFamily family;
    std::string_view code;
  };
  // The order must match CommandFacts::games, because one index is used for both. A single code
  // per family is enough to look up its highest opcode.
  static constexpr Family kFamilies[] = {{GameFamily::kRubySapphire, "AXV"},
                                         {GameFamily::kFireRedLeafGreen, "BPR"},
                                         {GameFamily::kEmerald, "BPE"}};
  const CommandFacts& facts = record.facts;
  std::vector<std::string> notes;
  if (!facts.effect.empty()) {
    notes.push_back("In the games this command " + std::string(facts.effect) +
                    "; the name is kept for existing scripts.");
  }
  // Families that read the command alike share one sentence.
  std::array<bool, 3> told{};
  // Takes the first family not yet told and gathers the later ones that read the command the same
  // way. The order of the notes is effect, departures by family, further note.
  for (std::size_t i = 0; i < 3; ++i) {
    const GameReading& reading = facts.games[i];
    if (told[i] || !reading.Departs()) continue;
    std::string who;
    int count = 0;
    for (std::size_t j = i; j < 3; ++j) {
      const GameReading& other = facts.games[j];
      // Size, nop and wording must all agree to share a sentence. The opcode test also applies to
      // family i itself: 0xD0 lies above 0xC5, so Ruby and Sapphire are left out of its notes.
      if (other.size != reading.size || other.nop != reading.nop || other.how != reading.how ||
          record.opcode > HighestOpcodeForGame(kFamilies[j].code))
        continue;
      told[j] = true;
      // Later titles are joined with "and in", giving for example "Ruby and Sapphire and in
      // Emerald".
      who += (count++ == 0 ? "" : " and in ") + std::string(FamilyTitles(kFamilies[j].family));
    }
    // Happens when family i lacks the opcode and no later family shares its reading; there is
    // nobody to name.
    if (count == 0) continue;
    if (count == 3) who = "all three games";
    if (reading.nop) {
      notes.push_back("In " + who + " this command does nothing and reads no parameter.");
      continue;
    }
    // A size of 0 means the game reads as many bytes as the table says, so the record's own size
    // is printed.
    const int size = reading.size != 0 ? reading.size : record.total_size;
    notes.push_back("In " + who + " this command is read " + std::string(reading.how) + ": " +
                    std::to_string(size) + (size == 1 ? " byte." : " bytes."));
  }
  if (!facts.note.empty()) notes.emplace_back(facts.note);
  return notes;
}

}  // namespace korvex
