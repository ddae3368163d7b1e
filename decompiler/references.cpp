#include "decompiler/references.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "core/command_database.h"
#include "core/text_codec.h"
#include "decompiler/offset_queue.h"
#include "decompiler/script_walk.h"

namespace korvex {
namespace {

// The pointer to `offset` as the host reads its four stored bytes, so each
// word is one load and one compare.
std::uint32_t StoredPointer(std::uint32_t offset) {
  const std::uint32_t pointer = OffsetToPointer(offset);
  const std::uint8_t stored[4] = {
      static_cast<std::uint8_t>(pointer), static_cast<std::uint8_t>(pointer >> 8),
      static_cast<std::uint8_t>(pointer >> 16), static_cast<std::uint8_t>(pointer >> 24)};
  std::uint32_t word = 0;
  std::memcpy(&word, stored, 4);
  return word;
}

// Where the references found so far store their pointers. Nearly all are among
// the aligned words holding the pointer (in file order), and are marked there;
// any other goes into a set of its own.
class TakenFields {
 public:
  explicit TakenFields(std::span<const std::uint32_t> words)
      : words_(words), marked_(words.size()) {}

  // Marks the field; false when it was marked before.
  bool Take(std::uint32_t field) {
    // The walk mostly goes up the file: the word after the last one is tried first.
    std::size_t index = next_;
    if (index >= words_.size() || words_[index] != field) {
      index = static_cast<std::size_t>(std::lower_bound(words_.begin(), words_.end(), field) -
                                       words_.begin());
    }
    if (index < words_.size() && words_[index] == field) {
      next_ = index + 1;
      if (marked_[index]) return false;
      marked_[index] = true;
      return true;
    }
    const std::size_t before = others_.size();
    return others_.Add(field) == before;
  }
  // Whether the index-th word is a field taken.
  bool Marked(std::size_t index) const { return marked_[index]; }

 private:
  std::span<const std::uint32_t> words_;
  std::vector<bool> marked_;
  std::size_t next_ = 0;
  OffsetQueue others_;
};

// The events and commands pointing to `offset`; `fields` gets where each is stored.
void AddTableReferences(const RomImage& rom, const maps::MapTables& tables, std::uint32_t offset,
                        std::vector<Reference>& found, TakenFields& fields) {
  std::size_t events = 0;
  for (const maps::MapEntry& map : tables.maps) events += map.events.size();
  std::vector<std::uint32_t> starts;
  starts.reserve(events);
  for (const maps::MapEntry& map : tables.maps) {
    for (const maps::MapEvent& event : map.events) {
      if (!event.script) continue;
      starts.push_back(*event.script);
      if (*event.script != offset) continue;
      found.push_back({.kind = Reference::Kind::kEvent,
                       .field = event.field,
                       .bank = map.bank,
                       .map = map.map,
                       .event_kind = event.kind,
                       .index = event.index});
      fields.Take(event.field);
    }
  }
  ForEachPointerUse(rom, starts, offset, [&](const PointerUse& use) {
    // Where two scripts overlap, the field is listed once.
    if (!fields.Take(use.field)) return;
    found.push_back({.kind = Reference::Kind::kCommand,
                     .field = use.field,
                     .script = use.script,
                     .command = use.command,
                     .opcode = use.opcode});
  });
}

// The aligned words holding the pointer that no event or command accounts for.
void AddRawReferences(std::span<const std::uint32_t> words, const TakenFields& fields,
                      std::vector<Reference>& found) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!fields.Marked(i)) found.push_back({.kind = Reference::Kind::kRaw, .field = words[i]});
  }
}

}  // namespace

std::vector<Reference> FindReferences(const RomImage& rom, const maps::MapTables* tables,
                                      std::uint32_t offset) {
  std::vector<std::uint32_t> words;
  if (offset < rom.Length()) {
    // Every aligned word, straight over the held bytes: this pass is most of the time.
    // Values are read in host order; the needle is stored in the same order.
    const std::uint32_t needle = StoredPointer(offset);
    const auto bytes = rom.Bytes();
    const std::size_t end = std::min<std::size_t>(bytes.size(), rom.Length()) & ~std::size_t{3};
    const std::uint8_t* data = bytes.data();
    for (std::size_t at = 0; at < end; at += 4) {
      std::uint32_t word = 0;
      std::memcpy(&word, data + at, 4);
      if (word == needle) words.push_back(static_cast<std::uint32_t>(at));
    }
  }
  std::vector<Reference> found;
  TakenFields fields(words);
  if (tables != nullptr) AddTableReferences(rom, *tables, offset, found, fields);
  AddRawReferences(words, fields, found);
  return found;
}

ReferenceSearch SearchReferences(const RomImage& rom, std::uint32_t offset) {
  ReferenceSearch search;
  std::vector<std::uint32_t> words;
  // An offset outside the ROM has no pointer to it to look for.
  const auto groups = offset < rom.Length()
                          ? maps::FindMapGroupsTable(rom, OffsetToPointer(offset), words)
                          : maps::FindMapGroupsTable(rom);
  // Each event field and raw word is among the words found, and so are most
  // commands' pointer fields: room for them all at once.
  search.references.reserve(words.size());
  TakenFields fields(words);
  if (groups) {
    search.tables = maps::ReadMapTablesAt(rom, *groups);
    AddTableReferences(rom, *search.tables, offset, search.references, fields);
  }
  AddRawReferences(words, fields, search.references);
  return search;
}

std::string ReferenceText(const Reference& reference) {
  // One string grown in place: a listing may have thousands of lines.
  std::string text;
  text.reserve(80);
  switch (reference.kind) {
    case Reference::Kind::kEvent:
      text += std::to_string(reference.bank);
      text += '.';
      text += std::to_string(reference.map);
      text += ' ';
      text += maps::EventKindName(reference.event_kind);
      text += ' ';
      text += std::to_string(reference.index);
      break;
    case Reference::Kind::kCommand:
      text += "command ";
      text += CommandDatabase::Instance().Record(reference.opcode).name;
      text += " at ";
      text += HexOffset(reference.command);
      text += " in script ";
      text += HexOffset(reference.script);
      break;
    case Reference::Kind::kRaw:
      text += "raw word";
      break;
  }
  text += " (pointer at ";
  text += HexOffset(reference.field);
  text += ')';
  return text;
}

}  // namespace korvex
