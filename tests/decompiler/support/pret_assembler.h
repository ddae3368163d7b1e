/*
 * Reads assembly text in two passes and returns the bytes by ROM offset. The first pass collects
 * the labels, so an argument can name one defined further down; the second hands each line to
 * Line, which moves the position at a label and otherwise picks a directive, a movement step,
 * msgbox or Macro by the first word. They all write through Put, which advances the shared
 * position. Labels and bytes are not cleared between calls, so one object is meant for one text.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_database.h"
#include "core/rom_image.h"
#include "decompiler/pret_tables.h"
#include "decompiler/pret_text.h"

namespace korvex::testing {

// Just enough of the decompilation projects' assembler to read our export back:
// labels "Kind_OFFSET::" place what follows at OFFSET; .byte, .2byte, .4byte,
// .string and .braille lay out their bytes; macro lines lay out the bytes their
// form in our macro table gives. Throws on anything else, so an export that
// their tools could not read fails here too.
class PretAssembler {
 public:
  explicit PretAssembler(pret::Game game) : game_(game) {}

  // The bytes the text lays out, by offset.
  std::map<std::uint32_t, std::uint8_t> Assemble(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) all.push_back(line);
    for (const std::string& l : all) {
      if (l.size() > 2 && l.ends_with("::")) {
        const std::string name = l.substr(0, l.size() - 2);
        // The offset is the hex number after the last underscore: "EventScript_000800" gives
        // 0x800.
        labels_[name] =
            static_cast<std::uint32_t>(std::stoul(name.substr(name.rfind('_') + 1), nullptr, 16));
      }
    }
    for (const std::string& l : all) Line(l);
    return bytes_;
  }

 private:
  static std::string Trim(std::string_view s) {
    const auto begin = s.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    const auto end = s.find_last_not_of(" \t");
    return std::string(s.substr(begin, end - begin + 1));
  }

  static std::vector<std::string> Arguments(std::string_view s) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= s.size()) {
      std::size_t comma = s.find(',', at);
      if (comma == std::string_view::npos) comma = s.size();
      const std::string piece = Trim(s.substr(at, comma - at));
      // Empty pieces are dropped, so a directive or macro without arguments yields an empty list,
      // not one empty string.
      if (!piece.empty()) out.push_back(piece);
      at = comma + 1;
    }
    return out;
  }

  std::uint32_t Value(const std::string& text) const {
    // Labels come first and stand for the pointer to their offset, not for the offset itself.
    if (const auto it = labels_.find(text); it != labels_.end()) return OffsetToPointer(it->second);
    std::size_t used = 0;
    // Base 0 reads "0x10" as hex and "10" as decimal. stoul stops quietly at the first character
    // it can't use, so the check of used is what refuses "0x10z".
    const unsigned long value = std::stoul(text, &used, 0);
    if (used != text.size()) throw std::runtime_error("not a number or label: " + text);
    return static_cast<std::uint32_t>(value);
  }

  void Put(std::uint32_t value, int size) {
    // Lowest byte first: 0x1234 with size 2 puts 0x34, then 0x12.
    for (int i = 0; i < size; ++i) bytes_[pos_++] = static_cast<std::uint8_t>(value >> (8 * i));
  }

  static std::string Quoted(const std::string& rest) {
    const auto open = rest.find('"');
    const auto close = rest.rfind('"');
    // The outermost quotes count, so quotes inside the text stay. With a single quote both
    // searches find the same place, which the comparison refuses.
    if (open == std::string::npos || close <= open) throw std::runtime_error("no string: " + rest);
    return rest.substr(open + 1, close - open - 1);
  }

  void Line(const std::string& raw) {
    std::string line = raw;
    // Comments go before the tests below, so that they see the bare line and a line with just a
    // comment ends up empty.
    if (const auto comment = line.find('@'); comment != std::string::npos) line.resize(comment);
    line = Trim(line);
    if (line.empty()) return;
    if (line.ends_with("::")) {
      // The first pass takes a label only when "::" ends the raw line. One it did not take makes
      // at() throw here.
      pos_ = labels_.at(line.substr(0, line.size() - 2));
      // Movement steps and commands are both bare words, so the label decides how the words below
      // it are read, up to the next label.
      in_movement_ = line.starts_with("Movement_");
      return;
    }
    const auto space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (word == ".align") {
      // Rounds an odd position up to the next even one, 0x203 to 0x204. The skipped offset gets no
      // entry in the result.
      pos_ += pos_ % 2;
    } else if (word == ".byte" || word == ".2byte" || word == ".4byte") {
      const int size = word == ".byte" ? 1 : word == ".2byte" ? 2 : 4;
      for (const std::string& argument : Arguments(rest)) Put(Value(argument), size);
    } else if (word == ".string") {
      const auto bytes = pret::EncodeText(game_, Quoted(rest));
      if (!bytes) throw std::runtime_error("the charmap cannot read " + rest);
      for (const std::uint8_t b : *bytes) Put(b, 1);
    } else if (word == ".braille") {
      const auto bytes = pret::EncodeBraille(Quoted(rest));
      if (!bytes) throw std::runtime_error("the braille directive cannot read " + rest);
      for (const std::uint8_t b : *bytes) Put(b, 1);
    } else if (in_movement_) {
      // Tested after the directives, so a movement list can still hold .byte lines.
      const auto step = pret::MovementStep(game_, word);
      if (!step) throw std::runtime_error("no movement macro " + word);
      Put(*step, 1);
    } else if (word == "msgbox") {
      const auto arguments = Arguments(rest);
      // One macro, two commands, eight bytes: 0x0F with bank 0 and the text pointer, then 0x09
      // with the message type.
      Put(0x0F, 1), Put(0, 1), Put(Value(arguments.at(0)), 4), Put(0x09, 1);
      Put(Value(arguments.at(1)), 1);
    } else {
      Macro(word, Arguments(rest));
    }
  }

  // A command macro: the opcode whose macro has this name and takes this many arguments.
  void Macro(const std::string& name, const std::vector<std::string>& arguments) {
    for (int opcode = 0; opcode <= CommandDatabase::kLastOpcode; ++opcode) {
      const auto macro = pret::CommandMacro(game_, static_cast<std::uint8_t>(opcode));
      if (!macro || macro->name != name) continue;
      std::string form(macro->args);
      if (const auto t = form.find('T'); t != std::string::npos) {
        // T stands for a varying number of words: with five arguments it becomes "ww". The count
        // below then fits only if the rest of the form takes exactly three arguments.
        form.replace(t, 1, std::string(arguments.size() - 3, 'w'));
      }
      std::size_t taken = 0;
      // z and Z write zeros and use up no argument. Comparing the count tells apart opcodes that
      // share a macro name.
      for (const char c : form) taken += c != 'z' && c != 'Z';
      if (taken != arguments.size()) continue;
      Put(static_cast<std::uint32_t>(opcode), 1);
      std::size_t next = 0;
      for (const char c : form) {
        switch (c) {
          case 'b':
            Put(Value(arguments[next++]), 1);
            break;
          case 'h':
            Put(Value(arguments[next++]), 2);
            break;
          case 'w':
            Put(Value(arguments[next++]), 4);
            break;
          case 'z':
            Put(0, 1);
            break;
          case 'Z':
            Put(0, 4);
            break;
          case 'M': {
            const std::uint32_t map = Value(arguments[next++]);
            // High byte first, unlike Put's own order: 0x0312 gives 03 12, where an 'h' would give
            // 12 03.
            Put(map >> 8, 1), Put(map & 0xFF, 1);
            break;
          }
          case 'S': {
            const auto number = pret::SpecialNumber(game_, arguments[next++]);
            if (!number) throw std::runtime_error("no special " + arguments[next - 1]);
            Put(*number, 2);
            break;
          }
          default:
            throw std::runtime_error("unknown form letter");
        }
      }
      return;
    }
    throw std::runtime_error("no macro " + name + " with " + std::to_string(arguments.size()) +
                             " arguments");
  }

  pret::Game game_;
  std::map<std::string, std::uint32_t> labels_;
  std::map<std::uint32_t, std::uint8_t> bytes_;
  std::uint32_t pos_ = 0;
  bool in_movement_ = false;
};

}  // namespace korvex::testing
