// The data sections after the scripts: strings, braille, movement lists, marts.
#include <algorithm>

#include "core/text_codec.h"
#include "core/windows1252.h"
#include "decompiler/movement_names.h"
#include "decompiler/walk.h"

namespace korvex {
namespace {

constexpr std::size_t kCommentLength = 34;

// The text as a comment shows it: up to 34 characters, or 34 and "...".
std::string ShortText(const std::u32string& text) {
  // The limit counts code points, and the cut is made before the conversion to UTF-8, so no
  // character is split. A text of 35 characters is shown as 34 and the dots.
  if (text.size() <= kCommentLength) return ToUtf8(text);
  return ToUtf8(std::u32string_view(text).substr(0, kCommentLength)) + "...";
}

// Length of a text through its 0xFF (searched from `from`), and the 0x00 after it
// when there is one; 0 when the window holds no 0xFF.
std::uint32_t TerminatedLength(const std::vector<std::uint8_t>& window, std::size_t from) {
  // The min keeps the start of the search inside a window shorter than `from`.
  const auto end = std::find(window.begin() + std::min(from, window.size()), window.end(), 0xFF);
  if (end == window.end()) return 0;
  std::size_t length = static_cast<std::size_t>(end - window.begin()) + 1;
  // For 41 42 FF 00 the 0xFF is at index 2, which gives 3, and the zero makes it 4. A 0xFF in the
  // last byte of the window has nothing after it to test.
  if (length < window.size() && window[length] == 0x00) ++length;
  return static_cast<std::uint32_t>(length);
}

}  // namespace

// Writes one section for each queue that is not empty, in this fixed order. An item's label is
// made from its kind and its place in the queue, so the index here must match the one used where
// the label is referred to.
void Walker::ReadDataItems() {
  struct Section {
    OffsetQueue& queue;
    ItemKind kind;
    std::string_view title;
    int hyphens;
    void (Walker::*read)(std::uint32_t);
  };
  const Section sections[] = {
      {strings_, ItemKind::kString, " Strings", 9, &Walker::ReadString},
      {braille_, ItemKind::kBraille, " Braille", 9, &Walker::ReadBraille},
      {moves_, ItemKind::kMovement, " Movements", 11, &Walker::ReadMovement},
      {marts_, ItemKind::kMart, " MartItems", 11, &Walker::ReadMart},
  };
  for (const Section& section : sections) {
    if (section.queue.empty()) continue;
    if (comments_) SectionBanner(section.title, section.hyphens);
    for (std::size_t i = 0; i < section.queue.size(); ++i) {
      const std::uint32_t offset = section.queue[i];
      OrgLine(offset, refactor_ ? std::optional(Label(section.kind, i)) : std::nullopt);
      // A zero offset still gets its #org line, but no data is read for it.
      if (offset != 0) (this->*section.read)(offset);
    }
  }
}

void Walker::ReadString(std::uint32_t offset) {
  const std::vector<std::uint8_t> window = rom_.Read(offset, kStringWindow);
  // An erase run needs only the range, so it leaves before the text is decoded.
  if (settings_.mode == WalkMode::kErase) {
    AddRange(offset, std::uint64_t{offset} + TerminatedLength(window, 0));
    return;
  }
  const std::u32string text = DecodeText(window, profile_.japanese, profile_.game_code);
  out_ += "= ";
  out_ += ToUtf8(text);
  Line();
  Line();
  // Kept by offset for the comments on lines that point here; emplace leaves an existing entry as
  // it is.
  string_comments_.emplace(offset, ShortText(text));
}

void Walker::ReadBraille(std::uint32_t offset) {
  const std::vector<std::uint8_t> window = rom_.Read(offset, kBrailleWindow);
  // After a hidebox the game draws braille in a box whose six-byte header leads
  // the text.
  if (!hidebox_seen_) {
    const std::string& hidebox = db_.Record(0x73).name;
    // Only text added since the last search is looked at, with an overlap of one name length, so a
    // name across the old end is still found. With 1000 characters scanned and a 7-letter name,
    // the search starts at 993.
    const std::size_t from = hidebox_scan_ > hidebox.size() ? hidebox_scan_ - hidebox.size() : 0;
    hidebox_seen_ = out_.find(hidebox, from) != std::string::npos;
    hidebox_scan_ = out_.size();
  }
  const std::size_t header = hidebox_seen_ ? kBrailleHeader : 0;
  if (settings_.trace != nullptr && header != 0)
    settings_.trace->braille_with_header.push_back(offset);
  if (settings_.mode == WalkMode::kErase) {
    // The search starts after the header, so a 0xFF among the header bytes does not end the text,
    // while the length still counts from the offset and includes the header.
    const std::uint32_t length = TerminatedLength(window, header);
    if (length != 0) AddRange(offset, std::uint64_t{offset} + length);
    return;
  }
  if (header != 0) {
    Name("#raw");
    // The header goes out as raw bytes ahead of the text, so they are kept when the source is
    // compiled. The window must hold at least that many bytes, here and for the subspan below.
    for (std::size_t i = 0; i < header; ++i) Number(window[i]);
    Line();
  }
  const std::u32string text = DecodeBraille(std::span<const std::uint8_t>(window).subspan(header));
  out_ += "#braille ";
  out_ += ToUtf8(text);
  Line();
  Line();
  braille_comments_.emplace(offset, ShortText(text));
}

// The two end bytes differ: 0xFE belongs to the list, is printed and counted, while 0xFF is
// neither. 10 11 FE has length 3 and 10 11 FF has length 2. With no end in the window the steps
// are printed but the length stays 0, so an erase run adds an empty range.
void Walker::ReadMovement(std::uint32_t offset) {
  const std::vector<std::uint8_t> window = rom_.Read(offset, kMovementWindow);
  std::uint32_t length = 0;  // of the list when its end was found
  for (std::uint32_t i = 0; i < kMovementWindow; ++i) {
    const std::uint8_t step = window[i];
    if (step == 0xFF) {
      length = i;
      break;
    }
    Name("#raw");
    Number(step);
    if (comments_) {
      out_ += ' ';
      out_ += cc_;
      out_ += MovementName(step, profile_.fire_red_family);
    }
    Line();
    if (step == 0xFE) {
      length = i + 1;
      break;
    }
  }
  Line();
  if (settings_.mode == WalkMode::kErase) AddRange(offset, std::uint64_t{offset} + length);
}

void Walker::ReadMart(std::uint32_t offset) {
  const std::vector<std::uint8_t> window = rom_.Read(offset, kMartWords * 2);
  std::uint32_t length = 0;  // in bytes, when the list's end was found
  for (std::uint32_t i = 0; i < kMartWords; ++i) {
    // Words are stored low byte first: 0D 00 is 0x000D.
    const std::uint16_t word = static_cast<std::uint16_t>(window[2 * i] | (window[2 * i + 1] << 8));
    if (word > kLastItem) {  // not an item (0x8000 and above included)
      length = 2 * i;
      break;
    }
    Name("#raw word");
    Item(word);
    Line();
    // The closing zero is part of the list, unlike a word above kLastItem. Two items and the zero
    // give 2 * 2 + 2 = 6 bytes.
    if (word == 0) {
      length = 2 * i + 2;
      break;
    }
  }
  Line();
  if (settings_.mode == WalkMode::kErase) AddRange(offset, std::uint64_t{offset} + length);
}

}  // namespace korvex
