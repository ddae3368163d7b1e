// The last steps of a decompile: comment texts and labels put in place, include
// lines and the "#dynamic" line set above the scripts.
#include <charconv>

#include "decompiler/walk.h"

namespace korvex {
namespace {

// Expects bare digits, without "0x": from_chars stops at the first character that is not a hex
// digit, and text with no digits at all gives 0.
std::uint32_t ParseHex(std::string_view text) {
  std::uint32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return value;
}

}  // namespace

void Walker::CheckInclude(HeaderFile file) {
  const int index = static_cast<int>(file);
  if (include_done_[index]) return;
  const std::string_view prefix = HeaderNames::NamePrefix(file);
  std::size_t from = include_scan_[index];
  // Backing up by the prefix length finds a prefix that straddles the end of the last scan: with a
  // last scan to 100 and a prefix of 5 characters, the search starts at 95. Text before that is
  // not searched again.
  from = from > prefix.size() ? from - prefix.size() : 0;
  include_scan_[index] = out_.size();
  if (out_.find(prefix, from) == std::string::npos) return;
  include_done_[index] = true;
  // A later include line stands above an earlier one.
  includes_.insert(0, "#include " + std::string(HeaderNames::FileName(file)) + "\r\n");
}

// Copies the body and replaces two kinds of marker: \x01 kind offset \x02 for a comment text, \x03
// kind pointer \x04 for a pointer. Needs the finished queues and comment maps, so it runs after
// the walk.
std::string Walker::ResolveMarkers(const std::string& body) const {
  std::unordered_map<std::uint32_t, std::string> labels_by_pointer;
  bool labels_built = false;
  auto label_for_pointer = [&](std::uint32_t pointer) -> const std::string* {
    if (!labels_built) {
      labels_built = true;
      auto add = [&](const OffsetQueue& queue, ItemKind kind, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
          // try_emplace keeps the first label, so where two items share an offset the order of the
          // calls below decides: a script wins over a string, a string over braille.
          labels_by_pointer.try_emplace(OffsetToPointer(queue[i]), Label(kind, i));
        }
      };
      // Only scripts actually read have an "#org" line; a label for a script that was merely
      // queued would name nothing.
      add(scripts_, ItemKind::kScript, scripts_read_);
      add(strings_, ItemKind::kString, strings_.size());
      add(braille_, ItemKind::kBraille, braille_.size());
      add(moves_, ItemKind::kMovement, moves_.size());
      add(marts_, ItemKind::kMart, marts_.size());
    }
    const auto it = labels_by_pointer.find(pointer);
    return it == labels_by_pointer.end() ? nullptr : &it->second;
  };

  std::string text;
  text.reserve(body.size() + body.size() / 8);
  std::size_t pos = 0;
  while (pos < body.size()) {
    const std::size_t mark = body.find_first_of("\x01\x03", pos);
    if (mark == std::string::npos) {
      text.append(body, pos, std::string::npos);
      break;
    }
    text.append(body, pos, mark - pos);
    const char kind = body[mark + 1];
    const std::size_t close = body.find(body[mark] == '\x01' ? '\x02' : '\x04', mark);
    const std::string_view inside(body.data() + mark + 2, close - mark - 2);
    pos = close + 1;
    if (body[mark] == '\x01') {  // a string or braille comment
      const auto& comments = kind == 'S' ? string_comments_ : braille_comments_;
      const auto it = comments.find(ParseHex(inside));
      // A text that was never stored leaves the quotes around the marker empty.
      if (it != comments.end()) text += it->second;
      continue;
    }
    // A pointer: the label of the item it names, else its number.
    std::uint32_t pointer = 0;
    const std::string* label = nullptr;
    if (kind == 'g') {
      pointer = ParseHex(inside);
      label = label_for_pointer(pointer);
    } else {
      const std::size_t colon = inside.find(':');
      const std::size_t index = ParseHex(inside.substr(0, colon));
      pointer = ParseHex(inside.substr(colon + 1));
      const auto item_kind = static_cast<ItemKind>(kind);
      // A queued script that was not read falls through with a null label and is written as its
      // number.
      if (item_kind != ItemKind::kScript || index < scripts_read_) {
        text += Label(item_kind, index);
        continue;
      }
    }
    if (label != nullptr) {
      text += *label;
    } else {
      // Eight hex digits hold any 32-bit pointer. to_chars writes lower case, so the digits are
      // raised to match AppendHex.
      char digits[9];
      const auto end = std::to_chars(digits, digits + 8, pointer, 16).ptr;
      text += "0x";
      for (char* c = digits; c != end; ++c) text += static_cast<char>(std::toupper(*c));
    }
  }
  return text;
}

std::string Walker::TakeText() {
  std::string body = ResolveMarkers(out_);
  out_.clear();
  // Drops at most two closing line breaks; further blank lines stay.
  for (int i = 0; i < 2; ++i) {
    if (body.ends_with("\r\n")) body.resize(body.size() - 2);
  }
  std::string text;
  text.reserve(body.size() + includes_.size() + 32);
  if (settings_.options.WritesDynamicLine()) {
    text += "#dynamic 0x" + settings_.options.dynamic_offset + "\r\n";
    // The include block below brings its own blank line, so one is added here only when there are
    // no includes.
    if (includes_.empty()) text += "\r\n";
  }
  if (!includes_.empty()) {
    text += includes_;
    text += "\r\n";
  }
  text += body;
  return text;
}

}  // namespace korvex
