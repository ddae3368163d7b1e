#include "core/map_tables.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <span>

#include "core/game.h"
#include "core/text_codec.h"
#include "core/windows1252.h"

namespace korvex::maps {
namespace {

// Sizes and field offsets of the games' structures (the same in all three
// families; see the map header, events and event templates of the disassemblies).
constexpr std::uint32_t kHeaderSize = 0x1C;
constexpr std::uint32_t kHeaderEvents = 0x04;
constexpr std::uint32_t kHeaderScripts = 0x08;
constexpr std::uint32_t kHeaderConnections = 0x0C;
constexpr std::uint32_t kHeaderRegionSection = 0x14;
constexpr std::uint32_t kLayoutSize = 0x18;
constexpr std::uint32_t kEventsSize = 0x14;
constexpr std::uint32_t kObjectSize = 0x18;
constexpr std::uint32_t kObjectScript = 0x10;
constexpr std::uint32_t kWarpSize = 0x08;
constexpr std::uint32_t kCoordSize = 0x10;
constexpr std::uint32_t kCoordScript = 0x0C;
constexpr std::uint32_t kBgSize = 0x0C;
constexpr std::uint32_t kBgScript = 0x08;
constexpr std::uint32_t kMapScriptSize = 5;  // type byte, then an unaligned pointer
constexpr std::uint32_t kTableRowSize = 8;   // variable, value, script

constexpr std::uint8_t kCloneObjectKind = 1;     // FireRed/LeafGreen only
constexpr std::uint8_t kLastScriptSignKind = 4;  // kinds 0 to 4 face a way and run a script
constexpr int kLastMapScriptType = 7;

// Bank and map numbers are bytes in warps and connections.
constexpr std::size_t kMaxBanks = 256;
constexpr std::size_t kMaxMapsPerBank = 256;
constexpr std::size_t kMaxMapScripts = 32;
constexpr std::size_t kMaxTableRows = 256;

constexpr std::size_t kBlockSize = 64;  // bytes of one block of the pass over every word

// A word as the ROM stores it (little-endian), read from any host.
std::uint32_t StoredWord(const std::uint8_t* at) {
  return at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Whether a stored word's top byte makes it a ROM pointer.
bool TopIsRomPointer(const std::uint8_t* word) {
  return IsRomPointerTop(word[3]);
}

// How many of the `count` blocks from `data` on are quiet, counted up to the
// first that is not: none of a quiet block's words equals `wanted` (looked for
// only with kAny) and none is a ROM pointer followed by another. Most blocks are
// quiet; telling them four words at a time without a branch per word keeps the
// pass about as fast as reading the file. Reads one word past each block.
#if defined(__GNUC__)
template <typename Lanes, bool kAny>
std::size_t QuietBlocksIn(const std::uint8_t* data, std::size_t count, std::uint32_t wanted) {
  if constexpr (std::endian::native != std::endian::little) return 0;
  const Lanes top = Lanes{} + 0xFE000000u, rom = Lanes{} + kRomBase, want = Lanes{} + wanted;
  for (std::size_t block = 0; block < count; ++block, data += kBlockSize) {
    Lanes hit{};
#pragma GCC unroll 4
    for (std::size_t i = 0; i < kBlockSize; i += sizeof(Lanes)) {
      Lanes words, next;
      std::memcpy(&words, data + i, sizeof words);
      std::memcpy(&next, data + i + 4, sizeof next);
      hit |= Lanes((words & top) == rom) & Lanes((next & top) == rom);
      if constexpr (kAny) hit |= Lanes(words == want);
    }
    std::uint64_t halves[sizeof(Lanes) / 8];
    std::memcpy(halves, &hit, sizeof halves);
    std::uint64_t any_hit = 0;
    for (const std::uint64_t half : halves) any_hit |= half;
    if (any_hit != 0) return block;
  }
  return count;
}

using QuietBlocksFunction = std::size_t (*)(const std::uint8_t*, std::size_t, std::uint32_t);

template <bool kAny>
std::size_t QuietBlocks4(const std::uint8_t* data, std::size_t count, std::uint32_t wanted) {
  return QuietBlocksIn<std::uint32_t __attribute__((vector_size(16))), kAny>(data, count, wanted);
}

#if defined(__x86_64__)
// Eight words at a time where the processor has them: a quarter less time for
// the whole pass.
template <bool kAny>
__attribute__((target("avx2"))) std::size_t QuietBlocks8(const std::uint8_t* data,
                                                         std::size_t count, std::uint32_t wanted) {
  return QuietBlocksIn<std::uint32_t __attribute__((vector_size(32))), kAny>(data, count, wanted);
}
#endif

template <bool kAny>
QuietBlocksFunction QuietBlocks() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return QuietBlocks8<kAny>;
#endif
  return QuietBlocks4<kAny>;
}
#else
template <bool kAny>
std::size_t QuietBlocksEach(const std::uint8_t* data, std::size_t count, std::uint32_t wanted) {
  for (std::size_t block = 0; block < count; ++block, data += kBlockSize) {
    for (std::size_t i = 0; i < kBlockSize; i += 4) {
      if ((kAny && StoredWord(data + i) == wanted) ||
          (TopIsRomPointer(data + i) && TopIsRomPointer(data + i + 4)))
        return block;
    }
  }
  return count;
}

using QuietBlocksFunction = std::size_t (*)(const std::uint8_t*, std::size_t, std::uint32_t);

template <bool kAny>
QuietBlocksFunction QuietBlocks() {
  return QuietBlocksEach<kAny>;
}
#endif

// The bytes of the pass over every word, a piece at a time. An image that is
// its file as it stands is read from the file into one buffer that stays in the
// cache: walking a mapping of a large file costs several times a plain read (a
// fault for every page), and so does filling a buffer as large as the file.
class PieceSource {
 public:
  explicit PieceSource(const RomImage& rom)
      : held_(rom.Bytes().first(std::min<std::size_t>(rom.Bytes().size(), rom.Length()))) {
    if (!rom.Path().empty() && !rom.IsDirty() && held_.size() == rom.Length()) {
      file_.rdbuf()->pubsetbuf(nullptr, 0);  // the pieces are the buffer
      file_.open(rom.Path(), std::ios::binary);
      // Read into before it is looked at: not cleared first.
      if (file_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kPiece + 4);
    }
  }

  // The held bytes from `offset` on: at least the next kPiece bytes and the word
  // after them, or all there are.
  std::span<const std::uint8_t> At(std::uint32_t offset) {
    if (offset >= held_.size()) return {};
    if (!buffer_) return held_.subspan(offset);
    const std::size_t wanted = std::min(kPiece + 4, held_.size() - offset);
    std::size_t kept = 0;
    if (offset == next_) {
      // The piece before read this one's first word, and the file stands after it.
      std::memcpy(buffer_.get(), buffer_.get() + kPiece, 4);
      kept = 4;
    } else {
      file_.clear();
      file_.seekg(offset);
    }
    file_.read(reinterpret_cast<char*>(buffer_.get() + kept),
               static_cast<std::streamsize>(wanted - kept));
    if (static_cast<std::size_t>(file_.gcount()) == wanted - kept) {
      next_ = wanted == kPiece + 4 ? offset + kPiece : kNowhere;
      return {buffer_.get(), wanted};
    }
    // The file is shorter than it was: the held bytes are what counts.
    buffer_.reset();
    return held_.subspan(offset);
  }

 private:
  static constexpr std::size_t kPiece = 256 * 1024;
  static constexpr std::size_t kNowhere = ~std::size_t{0};
  std::span<const std::uint8_t> held_;
  std::ifstream file_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t next_ = kNowhere;  // where the next piece starts when read straight on
};

// Reads over the image's held bytes; anything past them or past the length is
// outside and reads as nothing.
class Reader {
 public:
  explicit Reader(const RomImage& rom)
      : bytes_(rom.Bytes().first(std::min<std::size_t>(rom.Bytes().size(), rom.Length()))),
        length_(rom.Length()) {}

  std::uint32_t Length() const { return length_; }
  // Whether the word at an offset can be a ROM pointer, by its top byte alone.
  bool MayBePointer(std::uint32_t offset) const {
    const std::size_t top = std::size_t{offset} + 3;
    return top < bytes_.size() && IsRomPointerTop(bytes_[top]);
  }
  bool Fits(std::uint32_t offset, std::uint32_t size) const {
    return offset <= length_ && size <= length_ - offset;
  }
  std::uint8_t Byte(std::uint32_t offset) const {
    return offset < bytes_.size() ? bytes_[offset] : 0;
  }
  std::uint16_t Word(std::uint32_t offset) const {
    return static_cast<std::uint16_t>(Byte(offset) | Byte(offset + 1) << 8);
  }
  std::uint32_t Dword(std::uint32_t offset) const {
    if (offset <= bytes_.size() && bytes_.size() - offset >= 4) {
      const std::uint8_t* p = bytes_.data() + offset;
      return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    return Word(offset) | static_cast<std::uint32_t>(Word(offset + 2)) << 16;
  }
  // The file offset a pointer leads to when `size` bytes there lie inside the ROM.
  std::optional<std::uint32_t> Target(std::uint32_t pointer, std::uint32_t size) const {
    if (!IsRomPointer(pointer)) return std::nullopt;
    const std::uint32_t offset = PointerToOffset(pointer);
    if (!Fits(offset, size)) return std::nullopt;
    return offset;
  }
  bool NullOrTarget(std::uint32_t pointer, std::uint32_t size) const {
    return pointer == 0 || Target(pointer, size).has_value();
  }

  // A map header whose pointers all lead into the ROM and whose layout has a
  // believable size: strict enough that other data does not pass for one.
  bool IsPlausibleHeader(std::uint32_t offset) const {
    if (offset % 4 != 0 || !Fits(offset, kHeaderSize)) return false;
    const auto layout = Target(Dword(offset), kLayoutSize);
    if (!layout || *layout % 4 != 0) return false;
    const auto events = Target(Dword(offset + kHeaderEvents), kEventsSize);
    if (!events || *events % 4 != 0) return false;
    if (!NullOrTarget(Dword(offset + kHeaderScripts), 1)) return false;
    if (!NullOrTarget(Dword(offset + kHeaderConnections), 8)) return false;
    const auto width = static_cast<std::int32_t>(Dword(*layout));
    const auto height = static_cast<std::int32_t>(Dword(*layout + 4));
    if (width <= 0 || height <= 0 || width > 0x4000 || height > 0x4000) return false;
    if (static_cast<std::int64_t>(width) * height > 0x40000) return false;
    for (std::uint32_t i = 0; i < 4; ++i) {
      if (Byte(*events + i) != 0 && !Target(Dword(*events + 4 + 4 * i), 1)) return false;
    }
    return true;
  }

  // A word of the groups table: a pointer to a list whose first entry points to
  // a plausible map header.
  bool IsGoodGroupEntry(std::uint32_t offset) const {
    const auto list = Target(Dword(offset), 4);
    if (!list || *list % 4 != 0) return false;
    const auto header = Target(Dword(*list), kHeaderSize);
    return header && IsPlausibleHeader(*header);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint32_t length_;
};

// Calls visit(target) with the file offset each aligned word of the ROM that
// holds a ROM pointer leads to: how the game's code is found pointing to a table.
template <typename Visit>
void ForEachPointerTarget(const Reader& reader, Visit visit) {
  for (std::uint32_t at = 0; at + 4 <= reader.Length(); at += 4) {
    if (reader.MayBePointer(at)) visit(PointerToOffset(reader.Dword(at)));
  }
}

// The entries of a run of pointers from `start`: words that are ROM pointers, up
// to `cap` of them, stopping at a boundary (another list or table); entries at
// the end that fail `good` are not part of it (they are whatever follows).
template <typename Good>
std::vector<std::uint32_t> PointerRun(const Reader& reader, std::uint32_t start, std::size_t cap,
                                      const std::set<std::uint32_t>& boundaries, Good good) {
  std::vector<std::uint32_t> entries;
  std::size_t kept = 0;
  for (std::uint32_t at = start; entries.size() < cap && reader.Fits(at, 4); at += 4) {
    if (at != start && boundaries.contains(at)) break;
    if (!IsRomPointer(reader.Dword(at))) break;
    entries.push_back(at);
    if (good(at)) kept = entries.size();
  }
  entries.resize(kept);
  return entries;
}

struct GroupLayout {
  std::vector<std::uint32_t> group_entries;  // offsets of the words of the groups table
  std::vector<std::optional<std::uint32_t>> lists;
  std::set<std::uint32_t> boundaries;
};

GroupLayout LayoutGroups(const Reader& reader, std::uint32_t table) {
  GroupLayout layout;
  layout.group_entries = PointerRun(reader, table, kMaxBanks, {},
                                    [&](std::uint32_t at) { return reader.IsGoodGroupEntry(at); });
  layout.boundaries.insert(table);
  for (const std::uint32_t at : layout.group_entries) {
    const auto list = reader.Target(reader.Dword(at), 4);
    layout.lists.push_back(list);
    if (list) layout.boundaries.insert(*list);
  }
  return layout;
}

std::vector<std::uint32_t> MapEntries(const Reader& reader, const GroupLayout& layout,
                                      std::uint32_t list) {
  return PointerRun(reader, list, kMaxMapsPerBank, layout.boundaries, [&](std::uint32_t at) {
    const auto header = reader.Target(reader.Dword(at), kHeaderSize);
    return header && reader.IsPlausibleHeader(*header);
  });
}

class MapReader {
 public:
  MapReader(const Reader& reader, bool clones, std::vector<std::string>& notes)
      : reader_(reader), clones_(clones), notes_(notes) {}

  void Read(MapEntry& map) {
    map_ = &map;
    const std::uint32_t header = map.header;
    map.region_section = reader_.Byte(header + kHeaderRegionSection);
    ReadMapScripts(reader_.Dword(header + kHeaderScripts));
    const std::uint32_t events_pointer = reader_.Dword(header + kHeaderEvents);
    const auto events = reader_.Target(events_pointer, kEventsSize);
    if (!events) {
      Note("events pointer " + HexOffset(events_pointer) + " leads outside the ROM");
      return;
    }
    // The events of a whole game are many: room for each map's at once, not
    // grown one by one.
    map.events.reserve(map.events.size() + reader_.Byte(*events) + reader_.Byte(*events + 2) +
                       reader_.Byte(*events + 3));
    ReadObjects(*events);
    ReadWarps(*events);
    ReadTriggers(*events);
    ReadSigns(*events);
  }

 private:
  void Note(const std::string& text) {
    notes_.push_back("bank " + std::to_string(map_->bank) + " map " + std::to_string(map_->map) +
                     ": " + text);
  }

  // The entries of an event array that lie inside the ROM; the rest are noted.
  std::uint32_t ArrayStart(std::uint32_t events, int slot, std::uint32_t size,
                           std::string_view what, std::uint32_t& count) {
    count = reader_.Byte(events + slot);
    if (count == 0) return 0;
    const std::uint32_t pointer = reader_.Dword(events + 4 + 4 * slot);
    const auto start = reader_.Target(pointer, size);
    if (!start) {
      Note(std::string(what) + " pointer " + HexOffset(pointer) + " leads outside the ROM");
      count = 0;
      return 0;
    }
    const std::uint32_t fit = (reader_.Length() - *start) / size;
    if (fit < count) {
      Note(std::to_string(count) + " " + std::string(what) + " run past the end of the ROM; " +
           std::to_string(fit) + " read");
      count = fit;
    }
    return *start;
  }

  // A script field: a script, none (null) or a pointer that is noted and skipped.
  std::optional<std::uint32_t> Script(std::uint32_t field, std::string_view what) {
    const std::uint32_t pointer = reader_.Dword(field);
    if (pointer == 0) return std::nullopt;
    const auto target = reader_.Target(pointer, 1);
    if (!target)
      Note(std::string(what) + " script pointer " + HexOffset(pointer) + " is not in the ROM");
    return target;
  }

  MapEvent& Add(EventKind kind, int index, std::uint32_t field) {
    MapEvent& event = map_->events.emplace_back();
    event.kind = kind;
    event.index = index;
    event.field = field;
    return event;
  }

  void ReadMapScripts(std::uint32_t pointer) {
    if (pointer == 0) return;
    auto at = reader_.Target(pointer, 1);
    if (!at) {
      Note("map scripts pointer " + HexOffset(pointer) + " leads outside the ROM");
      return;
    }
    int index = 0;
    for (std::size_t n = 0;; ++n, *at += kMapScriptSize) {
      if (n == kMaxMapScripts) {
        Note("more than " + std::to_string(kMaxMapScripts) + " map scripts; the rest skipped");
        return;
      }
      if (!reader_.Fits(*at, 1)) return Note("map scripts run past the end of the ROM");
      const int type = reader_.Byte(*at);
      if (type == 0) return;
      if (type > kLastMapScriptType || !reader_.Fits(*at, kMapScriptSize)) {
        return Note("map script type " + std::to_string(type) + " at " + HexOffset(*at) +
                    " is not one the games know; the rest skipped");
      }
      if (type != 2 && type != 4) {
        Add(EventKind::kMapScript, ++index, *at + 1).type = type;
        map_->events.back().script = Script(*at + 1, "map script");
        continue;
      }
      const std::uint32_t table_pointer = reader_.Dword(*at + 1);
      const auto table = reader_.Target(table_pointer, 2);
      if (!table) {
        Note("map script table pointer " + HexOffset(table_pointer) + " leads outside the ROM");
        continue;
      }
      ReadTableRows(*table, type, index);
    }
  }

  void ReadTableRows(std::uint32_t row, int type, int& index) {
    for (std::size_t n = 0;; ++n, row += kTableRowSize) {
      if (n == kMaxTableRows) {
        return Note("map script table at " + HexOffset(row - n * kTableRowSize) +
                    " has more than " + std::to_string(kMaxTableRows) + " rows; the rest skipped");
      }
      if (!reader_.Fits(row, 2)) return Note("a map script table runs past the end of the ROM");
      const std::uint16_t var = reader_.Word(row);
      if (var == 0) return;
      if (!reader_.Fits(row, kTableRowSize)) {
        return Note("a map script table runs past the end of the ROM");
      }
      MapEvent& event = Add(EventKind::kMapScript, ++index, row + 4);
      event.type = type;
      event.var = var;
      event.value = reader_.Word(row + 2);
      event.script = Script(row + 4, "map script table");
    }
  }

  std::int16_t Signed(std::uint32_t offset) const {
    return static_cast<std::int16_t>(reader_.Word(offset));
  }

  // Calls read(entry offset, index from 1) for each entry of an event array.
  template <typename Read>
  void ForEachEntry(std::uint32_t events, int slot, std::uint32_t size, std::string_view what,
                    Read read) {
    std::uint32_t count = 0;
    const std::uint32_t start = ArrayStart(events, slot, size, what, count);
    for (std::uint32_t i = 0; i < count; ++i) read(start + i * size, static_cast<int>(i) + 1);
  }

  // An event whose position is at `position` and whose script field is at `field`.
  MapEvent& AddAt(EventKind kind, int index, std::uint32_t position, std::uint32_t field) {
    MapEvent& event = Add(kind, index, field);
    event.x = Signed(position);
    event.y = Signed(position + 2);
    return event;
  }

  void ReadObjects(std::uint32_t events) {
    ForEachEntry(events, 0, kObjectSize, "objects", [&](std::uint32_t at, int index) {
      MapEvent& event = AddAt(EventKind::kObject, index, at + 4, at + kObjectScript);
      event.local_id = reader_.Byte(at);
      event.graphics = reader_.Byte(at + 1);
      event.type = reader_.Byte(at + 2);
      // A clone's script field is padding; the script is its target's.
      event.scriptable = !(clones_ && event.type == kCloneObjectKind);
      if (event.scriptable) event.script = Script(event.field, "object");
    });
  }

  void ReadWarps(std::uint32_t events) {
    ForEachEntry(events, 1, kWarpSize, "warps", [&](std::uint32_t at, int index) {
      map_->warps.push_back({.index = index,
                             .x = Signed(at),
                             .y = Signed(at + 2),
                             .warp = reader_.Byte(at + 5),
                             .bank = reader_.Byte(at + 7),
                             .map = reader_.Byte(at + 6)});
    });
  }

  void ReadTriggers(std::uint32_t events) {
    ForEachEntry(events, 2, kCoordSize, "triggers", [&](std::uint32_t at, int index) {
      MapEvent& event = AddAt(EventKind::kTrigger, index, at, at + kCoordScript);
      event.var = reader_.Word(at + 6);
      event.value = reader_.Word(at + 8);
      event.script = Script(event.field, "trigger");
    });
  }

  void ReadSigns(std::uint32_t events) {
    ForEachEntry(events, 3, kBgSize, "signs", [&](std::uint32_t at, int index) {
      MapEvent& event = AddAt(EventKind::kSign, index, at, at + kBgScript);
      event.type = reader_.Byte(at + 5);
      // Hidden items and secret bases keep other data in the script field.
      event.scriptable = event.type <= kLastScriptSignKind;
      if (event.scriptable) event.script = Script(event.field, "sign");
    });
  }

  const Reader& reader_;
  bool clones_;
  std::vector<std::string>& notes_;
  MapEntry* map_ = nullptr;
};

int CountMaps(const Reader& reader, const GroupLayout& layout) {
  int maps = 0;
  for (const auto& list : layout.lists) {
    if (list) maps += static_cast<int>(MapEntries(reader, layout, *list).size());
  }
  return maps;
}

}  // namespace

std::string_view EventKindName(EventKind kind) {
  switch (kind) {
    case EventKind::kMapScript:
      return "map_script";
    case EventKind::kObject:
      return "object";
    case EventKind::kTrigger:
      return "trigger";
    case EventKind::kSign:
      return "sign";
  }
  return {};
}

std::optional<EventKind> EventKindByName(std::string_view name) {
  for (const EventKind kind :
       {EventKind::kMapScript, EventKind::kObject, EventKind::kTrigger, EventKind::kSign}) {
    if (EventKindName(kind) == name) return kind;
  }
  return std::nullopt;
}

std::string EventTitle(const MapEvent& event) {
  static constexpr std::string_view kTitles[] = {"Map script", "Person", "Trigger", "Sign"};
  return std::string(kTitles[static_cast<int>(event.kind)]) + " " + std::to_string(event.index);
}

std::vector<std::string> EventsPointingTo(const MapTables& tables, std::uint32_t offset) {
  std::vector<std::string> found;
  for (const MapEntry& map : tables.maps) {
    for (const MapEvent& event : map.events) {
      if (event.script != offset) continue;
      std::string text = EventTitle(event);
      if (!map.name.empty()) text += " of " + DisplayMapName(map.name);
      found.push_back(text + " (bank " + std::to_string(map.bank) + ", map " +
                      std::to_string(map.map) + ")");
    }
  }
  return found;
}

std::string DisplayMapName(std::string_view name) {
  const auto is_letter = [](char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
  };
  const auto lower = [](char32_t c) -> char32_t {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c >= 0x100 && c <= 0x17F && c % 2 == 0 && c != 0x130 && c != 0x138) return c + 1;
    return c;
  };
  std::u32string text = FromUtf8(name);
  // Only a letter inside a word is lowered: initials such as "S.S." and every
  // word's first letter keep their case, and an apostrophe stays in its word.
  bool in_word = false;
  for (char32_t& c : text) {
    const bool letter = is_letter(c);
    if (letter && in_word) c = lower(c);
    in_word = letter || (in_word && (c == U'\'' || c == U'\u2019'));
  }
  return ToUtf8(text);
}

namespace {

// Both forms of FindMapGroupsTable; `equal_words` may be null.
std::optional<std::uint32_t> FindGroupsTable(const RomImage& rom, std::uint32_t wanted,
                                             std::vector<std::uint32_t>* equal_words) {
  const Reader reader(rom);
  struct Candidate {
    std::uint32_t offset;
    int score;  // its maps, and each bank as much as a few maps
    bool referenced = false;
  };
  std::vector<Candidate> candidates;
  const std::uint32_t end = reader.Length() & ~3u;
  // Following a pointer is what costs (a cache miss each), so the games' tables
  // of many banks are looked for first among words whose neighbour may be a
  // pointer too; a table of one bank only when there is none.
  for (const bool single : {false, true}) {
    // Words below this belong to a candidate already found, not tables of their own.
    std::uint32_t covered = 0;
    const auto visit = [&](std::uint32_t at, std::uint32_t value, bool next_may_be_pointer) {
      if (equal_words != nullptr && value == wanted) equal_words->push_back(at);
      // Most words are no ROM pointer: the top byte tells.
      if (at < covered || !IsRomPointer(value)) return;
      if (!single && !next_may_be_pointer) return;
      if (!reader.IsGoodGroupEntry(at)) return;
      const GroupLayout layout = LayoutGroups(reader, at);
      const auto banks = static_cast<int>(layout.group_entries.size());
      candidates.push_back({at, CountMaps(reader, layout) + 8 * banks});
      covered = at + static_cast<std::uint32_t>(banks) * 4;
    };
    std::uint32_t at = 0;
    if (!single) {
      const QuietBlocksFunction quiet =
          equal_words != nullptr ? QuietBlocks<true>() : QuietBlocks<false>();
      PieceSource pieces(rom);
      // Whole blocks with the word after them; the last few words go one by one.
      for (auto piece = pieces.At(0); piece.size() >= kBlockSize + 4; piece = pieces.At(at)) {
        const std::size_t blocks =
            std::min<std::size_t>((piece.size() - 4) / kBlockSize, (end - at) / kBlockSize);
        for (std::size_t block = quiet(piece.data(), blocks, wanted); block < blocks;) {
          const std::uint8_t* word = piece.data() + block * kBlockSize;
          const auto first = static_cast<std::uint32_t>(at + block * kBlockSize);
          for (std::uint32_t i = 0; i < kBlockSize; i += 4) {
            visit(first + i, StoredWord(word + i), TopIsRomPointer(word + i + 4));
          }
          ++block;
          block += quiet(word + kBlockSize, blocks - block, wanted);
        }
        at += static_cast<std::uint32_t>(blocks * kBlockSize);
        if (blocks == 0) break;
      }
    }
    for (; at + 4 <= end; at += 4) visit(at, reader.Dword(at), reader.MayBePointer(at + 4));
    // The first pass saw every word.
    equal_words = nullptr;
    if (!candidates.empty()) break;
  }
  if (candidates.empty()) return std::nullopt;

  // The game's code holds a pointer to the real table: that counts for half
  // again. Only candidates that could win by it are looked for.
  int best = 0;
  for (const Candidate& candidate : candidates) best = std::max(best, candidate.score);
  std::vector<Candidate*> contenders;
  for (Candidate& candidate : candidates) {
    if (candidate.score * 3 >= best * 2) contenders.push_back(&candidate);
  }
  if (contenders.size() > 1) {
    ForEachPointerTarget(reader, [&](std::uint32_t target) {
      for (Candidate* candidate : contenders) {
        if (target == candidate->offset) candidate->referenced = true;
      }
    });
  }
  const auto score = [](const Candidate& candidate) {
    return candidate.score * 2 + (candidate.referenced ? candidate.score : 0);
  };
  return std::max_element(
             candidates.begin(), candidates.end(),
             [&](const Candidate& a, const Candidate& b) { return score(a) < score(b); })
      ->offset;
}

}  // namespace

std::optional<std::uint32_t> FindMapGroupsTable(const RomImage& rom) {
  return FindGroupsTable(rom, 0, nullptr);
}

std::optional<std::uint32_t> FindMapGroupsTable(const RomImage& rom, std::uint32_t word,
                                                std::vector<std::uint32_t>& equal_words) {
  return FindGroupsTable(rom, word, &equal_words);
}

MapTables ReadMapTablesAt(const RomImage& rom, std::uint32_t groups_offset) {
  const Reader reader(rom);
  MapTables tables;
  tables.groups_offset = groups_offset;
  const GroupLayout layout = LayoutGroups(reader, groups_offset);
  tables.bank_count = static_cast<int>(layout.lists.size());
  MapReader map_reader(reader, FamilyOfGame(rom.GameCode()) == GameFamily::kFireRedLeafGreen,
                       tables.notes);
  for (int bank = 0; bank < tables.bank_count; ++bank) {
    const auto& list = layout.lists[bank];
    if (!list) {
      tables.notes.push_back("bank " + std::to_string(bank) + ": its map list pointer " +
                             HexOffset(reader.Dword(layout.group_entries[bank])) +
                             " leads outside the ROM");
      continue;
    }
    const std::vector<std::uint32_t> entries = MapEntries(reader, layout, *list);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const int map_number = static_cast<int>(i);
      const std::uint32_t pointer = reader.Dword(entries[i]);
      const auto header = reader.Target(pointer, kHeaderSize);
      if (!header) {
        tables.notes.push_back("bank " + std::to_string(bank) + " map " +
                               std::to_string(map_number) + ": header pointer " +
                               HexOffset(pointer) + " leads outside the ROM");
        continue;
      }
      if (!reader.IsPlausibleHeader(*header)) {
        tables.notes.push_back("bank " + std::to_string(bank) + " map " +
                               std::to_string(map_number) + ": the header at " +
                               HexOffset(*header) + " is not a map header; skipped");
        continue;
      }
      MapEntry map;
      map.bank = bank;
      map.map = map_number;
      map.header = *header;
      map_reader.Read(map);
      tables.maps.push_back(std::move(map));
    }
  }
  return tables;
}

std::optional<MapTables> ReadMapTables(const RomImage& rom) {
  const auto offset = FindMapGroupsTable(rom);
  if (!offset) return std::nullopt;
  MapTables tables = ReadMapTablesAt(rom, *offset);
  ReadMapNames(rom, tables);
  return tables;
}

namespace {

// The games' tables of region-map names. FireRed/LeafGreen keep a list of
// pointers to the names of the Kanto sections, the first being section 0x58;
// Ruby/Sapphire and Emerald keep for every section, from 0, its place on the
// region map (x, y, width, height: a byte each) and a pointer to its name.
struct NameTableShape {
  std::uint32_t stride = 4;
  std::uint32_t pointer_at = 0;
  int first_section = 0;
};

std::optional<NameTableShape> NameTableShapeOf(std::string_view game_code) {
  switch (FamilyOfGame(game_code)) {
    case GameFamily::kFireRedLeafGreen:
      return NameTableShape{.stride = 4, .pointer_at = 0, .first_section = 0x58};
    case GameFamily::kRubySapphire:
    case GameFamily::kEmerald:
      return NameTableShape{.stride = 8, .pointer_at = 4, .first_section = 0};
    case GameFamily::kUnknown:
      break;
  }
  return std::nullopt;
}

// A name fits the games' name boxes (16 characters) with room for codes; the
// German Ruby/Sapphire names hold FC 00 where their short form ends.
constexpr std::uint32_t kMaxNameBytes = 32;
constexpr std::uint8_t kShortNameEnd = 0xFC;
constexpr std::uint8_t kFirstControlByte = 0xF7;
constexpr std::uint8_t kLargestMapPlace = 0x40;  // region map cells and sizes

// The name's bytes without codes and end marker, or nullopt where the bytes at
// `offset` are not a name.
std::optional<std::vector<std::uint8_t>> NameAt(const Reader& reader, std::uint32_t offset) {
  std::vector<std::uint8_t> name;
  for (std::uint32_t i = 0; i < kMaxNameBytes && reader.Fits(offset + i, 1); ++i) {
    const std::uint8_t byte = reader.Byte(offset + i);
    if (byte == 0xFF) return name;
    if (byte == kShortNameEnd && reader.Byte(offset + i + 1) == 0) {
      ++i;
      continue;
    }
    if (byte >= kFirstControlByte) return std::nullopt;
    name.push_back(byte);
  }
  return std::nullopt;
}

class NameTableSearch {
 public:
  NameTableSearch(const Reader& reader, NameTableShape shape, std::uint32_t entries,
                  const RomImage& rom)
      : reader_(reader),
        rom_(rom),
        shape_(shape),
        entries_(entries),
        japanese_(rom.Profile().japanese),
        game_code_(rom.GameCode()) {}

  // The offset of the table. Runs of entries long enough to name every
  // section the maps use are the candidates; the one with the most names that
  // read as text wins, and in it the game's code, pointing to the table, tells
  // where the table starts when the run is longer. Names are only read inside
  // runs of entries long enough by their shape, which are rare, so the pass
  // costs little more than reading each word's top byte.
  std::optional<std::uint32_t> Find() const {
    // A run of entries_ entries holds an entry at a multiple of entries_
    // entries (of its word of the stride): only those are looked at, from the
    // file read in pieces, and only around the few of the right shape is the
    // run measured. A pass over a whole ROM so costs a fraction of a read.
    std::vector<Run> runs;
    const std::uint64_t step = std::uint64_t{entries_} * shape_.stride;
    std::vector<std::uint64_t> next_probe(shape_.stride / 4);
    for (std::uint32_t phase = 0; phase < shape_.stride; phase += 4) next_probe[phase / 4] = phase;
    PieceSource pieces(rom_);
    for (std::uint32_t base = 0;;) {
      const std::span<const std::uint8_t> piece = pieces.At(base);
      if (piece.size() < shape_.stride) break;
      // Entries that start before `end` lie whole in the piece.
      const std::uint64_t end = std::uint64_t{base} + piece.size() - shape_.stride + 1;
      for (std::uint64_t& probe : next_probe) {
        for (; probe < end; probe += step) {
          if (!HasEntryShape(piece.data() + (probe - base))) continue;
          const Run run = ShapedRunAround(static_cast<std::uint32_t>(probe));
          AddNamedRuns(run, runs);
          // The probes inside the run are done with.
          const std::uint64_t after = std::uint64_t{run.start} + run.entries * shape_.stride;
          while (probe + step < after) probe += step;
        }
      }
      base = static_cast<std::uint32_t>(end);
    }
    const Run* best = nullptr;
    std::size_t best_names = 0;
    for (const Run& run : runs) {
      const std::size_t names = TextNames(run);
      if (!best || names > best_names || (names == best_names && run.start < best->start)) {
        best = &run;
        best_names = names;
      }
    }
    if (!best) return std::nullopt;
    const std::uint32_t start = best->start;
    const std::uint32_t last = start + (best->entries - entries_) * shape_.stride;
    if (last == start) return start;
    std::optional<std::uint32_t> referenced;
    ForEachPointerTarget(reader_, [&](std::uint32_t target) {
      if (target >= start && target <= last && (target - start) % shape_.stride == 0 &&
          (!referenced || target < *referenced)) {
        referenced = target;
      }
    });
    return referenced.value_or(start);
  }

  // The name of an entry, decoded; nullopt where the entry holds none.
  std::optional<std::u32string> Name(std::uint32_t table, std::uint32_t entry) const {
    const auto bytes = NameBytes(table + entry * shape_.stride);
    if (!bytes) return std::nullopt;
    return DecodeText(*bytes, japanese_, game_code_);
  }

 private:
  struct Run {
    std::uint32_t start, entries;
  };
  // A section is a byte: a table has no more entries than that.
  static constexpr std::uint32_t kMaxEntries = 256;

  std::optional<std::vector<std::uint8_t>> NameBytes(std::uint32_t at) const {
    if (!reader_.Fits(at, shape_.stride)) return std::nullopt;
    const auto target = reader_.Target(reader_.Dword(at + shape_.pointer_at), 1);
    if (!target) return std::nullopt;
    return NameAt(reader_, *target);
  }

  // The whole run of entries of the right shape that holds the one at `at`.
  Run ShapedRunAround(std::uint32_t at) const {
    const auto shaped = [&](std::uint32_t entry) {
      std::uint8_t bytes[8];  // the widest entry
      if (!reader_.Fits(entry, shape_.stride)) return false;
      for (std::uint32_t i = 0; i < shape_.stride; ++i) bytes[i] = reader_.Byte(entry + i);
      return HasEntryShape(bytes);
    };
    std::uint32_t start = at, end = at + shape_.stride;
    while (start >= shape_.stride && shaped(start - shape_.stride)) start -= shape_.stride;
    while (shaped(end)) end += shape_.stride;
    return {start, (end - start) / shape_.stride};
  }

  // A pointer (its top byte tells) after the place bytes of the shape.
  bool HasEntryShape(const std::uint8_t* entry) const {
    if (!TopIsRomPointer(entry + shape_.pointer_at)) return false;
    for (std::uint32_t i = 0; i < shape_.pointer_at; ++i) {
      if (entry[i] >= kLargestMapPlace) return false;
    }
    return true;
  }

  // The parts of a run of entries of the right shape that point to names and
  // are long enough.
  void AddNamedRuns(const Run& shaped, std::vector<Run>& runs) const {
    if (shaped.entries < entries_) return;
    Run named{0, 0};
    for (std::uint32_t i = 0; i <= shaped.entries; ++i) {
      const std::uint32_t at = shaped.start + i * shape_.stride;
      if (i < shaped.entries && NameBytes(at)) {
        if (named.entries++ == 0) named.start = at;
        continue;
      }
      if (named.entries >= entries_) runs.push_back(named);
      named.entries = 0;
    }
  }

  // The distinct names of a run that read as text: no codes and no bytes that
  // are no character, both of which decode with a backslash or a bracket.
  std::size_t TextNames(const Run& run) const {
    std::set<std::u32string> names;
    for (std::uint32_t i = 0; i < std::min(run.entries, kMaxEntries); ++i) {
      auto name = Name(run.start, i);
      if (name && !name->empty() && name->find_first_of(U"\\[") == std::u32string::npos)
        names.insert(std::move(*name));
    }
    return names.size();
  }

  const Reader& reader_;
  const RomImage& rom_;
  NameTableShape shape_;
  std::uint32_t entries_;
  bool japanese_;
  std::string game_code_;
};

}  // namespace

void ReadMapNames(const RomImage& rom, MapTables& tables) {
  const auto shape = NameTableShapeOf(rom.GameCode());
  if (!shape) return;
  int last = -1;
  for (const MapEntry& map : tables.maps) last = std::max<int>(last, map.region_section);
  if (last < shape->first_section) return;
  const Reader reader(rom);
  const NameTableSearch search(reader, *shape,
                               static_cast<std::uint32_t>(last - shape->first_section + 1), rom);
  tables.names_offset = search.Find();
  if (!tables.names_offset) return;
  for (MapEntry& map : tables.maps) {
    if (map.region_section < shape->first_section) continue;
    const auto name = search.Name(
        *tables.names_offset, static_cast<std::uint32_t>(map.region_section - shape->first_section));
    if (name) map.name = ToUtf8(*name);
  }
}

const MapEntry* FindMap(const MapTables& tables, int bank, int map) {
  for (const MapEntry& entry : tables.maps) {
    if (entry.bank == bank && entry.map == map) return &entry;
  }
  return nullptr;
}

const MapEvent* FindEvent(const MapEntry& map, EventKind kind, int index) {
  for (const MapEvent& event : map.events) {
    if (event.kind == kind && event.index == index) return &event;
  }
  return nullptr;
}

bool SetEventScript(RomImage& rom, const MapEvent& event, std::uint32_t offset,
                    std::string* error) {
  if (!event.scriptable) {
    if (error) *error = EventTitle(event) + " holds no script field";
    return false;
  }
  if (offset >= rom.Length()) {
    if (error) *error = "the offset " + HexOffset(offset) + " lies outside the ROM";
    return false;
  }
  const std::uint32_t pointer = OffsetToPointer(offset);
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(pointer), static_cast<std::uint8_t>(pointer >> 8),
      static_cast<std::uint8_t>(pointer >> 16), static_cast<std::uint8_t>(pointer >> 24)};
  if (rom.WriteAt(event.field, bytes) != 0) {
    if (error) *error = "the script field at " + HexOffset(event.field) + " lies outside the ROM";
    return false;
  }
  return true;
}

}  // namespace korvex::maps
