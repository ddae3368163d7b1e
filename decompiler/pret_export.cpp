/*
 * Writes the script at a ROM offset, and what the walker reaches from it, as assembly text. The
 * walker first collects offsets in a trace, and labels are given to all blocks before a body is
 * built, because a body may point to a block that comes later. Bodies are then built from the
 * ROM's bytes, sorted by offset and joined. Commands that do not fit a macro exactly become .byte
 * lines with the reason. The two free functions at the end turn exceptions and unusable input into
 * a message.
 */
#include "decompiler/pret_export.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <new>
#include <stdexcept>

#include "core/command_database.h"
#include "core/error_numbers.h"
#include "core/game.h"
#include "decompiler/pret_text.h"
#include "decompiler/walk.h"

namespace korvex {
namespace {

using pret::HexBytes;

// CommandLines joins the first two opcodes into a msgbox and holds kTrainerBattle to a stricter
// length test, since its form depends on a kind byte. kTextEnd closes braille and also stops a
// movement list.
constexpr std::uint8_t kLoadWord = 0x0F;
constexpr std::uint8_t kCallStd = 0x09;
constexpr std::uint8_t kTrainerBattle = 0x5C;
constexpr std::uint8_t kStepEnd = 0xFE;
constexpr std::uint8_t kTextEnd = 0xFF;

std::string Hex(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", value);
  return buffer;
}

struct Block {
  PretBlock kind;
  std::uint32_t offset;
  std::string body;  // the lines after the label
};

// One object serves one export: trace, labels and counters build up across the methods and are not
// cleared, so a second Run would add to the first one's. The ROM is held by reference and has to
// outlive the object.
class Exporter {
 public:
  Exporter(const RomImage& rom, pret::Game game)
      : rom_(rom), game_(game), db_(CommandDatabase::Instance()), length_(rom.Length()) {}

  PretExportResult Run(std::uint32_t start) {
    WalkSettings settings;
    settings.mode = WalkMode::kDecompile;
    settings.options.comments = false;
    settings.trace = &trace_;
    Walker walker(rom_, settings);
    walker.Run(start);
    highest_opcode_ = rom_.Profile().highest_opcode;
    // Items the walk was sent to past the end of the ROM have no bytes to write;
    // the pointers to them are written as raw bytes.
    const auto outside = [this](std::uint32_t offset) { return offset >= length_; };
    // This has to come before NameBlocks: an offset past the end that kept its label would let
    // Word name a block that is not written.
    std::erase_if(trace_.scripts, [&](const WalkTrace::Script& s) { return outside(s.offset); });
    for (auto* items : {&trace_.strings, &trace_.braille, &trace_.movements, &trace_.marts}) {
      std::erase_if(*items, outside);
    }

    // Word and ScriptBody look up labels_ and inlined_ while the bodies are built, so both must be
    // complete here.
    NameBlocks();
    std::vector<Block> blocks;
    for (const WalkTrace::Script& script : trace_.scripts) {
      if (inlined_.contains(script.offset)) continue;
      blocks.push_back({PretBlock::kScript, script.offset, ScriptBody(script)});
    }
    for (const std::uint32_t offset : trace_.strings) {
      blocks.push_back({PretBlock::kText, offset, TextBody(offset)});
    }
    for (const std::uint32_t offset : trace_.braille) {
      blocks.push_back({PretBlock::kBraille, offset, BrailleBody(offset)});
    }
    for (const std::uint32_t offset : trace_.movements) {
      blocks.push_back({PretBlock::kMovement, offset, MovementBody(offset)});
    }
    for (const std::uint32_t offset : trace_.marts) {
      blocks.push_back({PretBlock::kMart, offset, MartBody(offset)});
    }
    // Where blocks of two kinds start at one offset, the order of PretBlock decides, so a script
    // comes before a text.
    std::stable_sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
      return a.offset != b.offset ? a.offset < b.offset : a.kind < b.kind;
    });

    PretExportResult result;
    for (const Block& block : blocks) {
      if (!result.text.empty()) result.text += '\n';
      // Mart lists are halfwords: the projects align them, which changes nothing
      // where the ROM's list is aligned already.
      if (block.kind == PretBlock::kMart && block.offset % 2 == 0) result.text += "\t.align 2\n";
      result.text += PretLabel(block.kind, block.offset) + "::\n";
      result.text += block.body;
    }
    result.ok = true;
    result.command_lines = command_lines_;
    result.raw_lines = raw_lines_;
    return result;
  }

 private:
  // Labels of every block, and scripts that lie whole inside another one at one of
  // its commands: those get their label there instead of a copy of their bytes.
  void NameBlocks() {
    // try_emplace keeps the first label, so the order of the loops below is a priority: where an
    // offset is both a script and a text, pointers to it name the script.
    const auto add = [this](std::uint32_t offset, PretBlock kind) {
      labels_.try_emplace(offset, PretLabel(kind, offset));
    };
    for (const WalkTrace::Script& script : trace_.scripts) add(script.offset, PretBlock::kScript);
    for (const std::uint32_t offset : trace_.strings) add(offset, PretBlock::kText);
    for (const std::uint32_t offset : trace_.movements) add(offset, PretBlock::kMovement);
    for (const std::uint32_t offset : trace_.marts) add(offset, PretBlock::kMart);
    for (const std::uint32_t offset : trace_.braille) add(offset, PretBlock::kBraille);
    // The outermost holder, which no other script holds in turn.
    for (const WalkTrace::Script& inner : trace_.scripts) {
      // A holder ends at the same place and in the same way, and has a command where inner starts;
      // the binary search needs the commands in ascending order. The lowest offset wins because a
      // holder that is itself inlined gets no body, and the label meant for it would be lost. If
      // the script at 0x100 has commands at 0x110 and 0x120 and scripts there share its end, both
      // go to 0x100.
      const WalkTrace::Script* holder = nullptr;
      for (const WalkTrace::Script& outer : trace_.scripts) {
        if (outer.offset < inner.offset && inner.end == outer.end && inner.ended == outer.ended &&
            std::binary_search(outer.commands.begin(), outer.commands.end(), inner.offset) &&
            (holder == nullptr || outer.offset < holder->offset)) {
          holder = &outer;
        }
      }
      if (holder != nullptr) inlined_.insert({inner.offset, holder->offset});
    }
  }

  std::vector<std::uint8_t> Bytes(std::uint32_t offset, std::uint32_t count) const {
    return rom_.Read(offset, count);
  }

  // A word argument: a block's label, a number, or nothing for a pointer past the
  // end of the ROM.
  std::optional<std::string> Word(std::uint32_t value) const {
    // An address inside the ROM where no block starts stays a plain number, which stands for the
    // same four bytes.
    if (IsRomPointer(value)) {
      const std::uint32_t offset = PointerToOffset(value);
      if (const auto it = labels_.find(offset); it != labels_.end()) return it->second;
      if (offset >= length_) return std::nullopt;
    }
    return Hex(value);
  }

  // text is filled only when the whole command could be written; with a problem set it stays empty
  // and the caller writes raw bytes.
  struct Line {
    std::string text;
    std::uint32_t size = 0;  // bytes after the opcode
    std::string problem;     // why the command cannot be a macro line
  };

  // One command at `at` as its macro line, reading no further than `limit`.
  Line Command(std::uint32_t at, std::uint32_t limit) const {
    Line line;
    const std::uint8_t opcode = rom_.ReadByte(at);
    const std::optional<pret::Macro> macro = pret::CommandMacro(game_, opcode);
    if (!macro) {
      line.problem = "no macro of the projects writes this opcode";
      return line;
    }
    std::string args(macro->args);
    // T becomes one w per pointer before the size is taken, as FormSize counts T as nothing: two
    // pointers make it ww and add 8 bytes. The kind is the byte right after the opcode, read only
    // if it lies below limit.
    if (const auto t = args.find('T'); t != std::string::npos) {
      const std::uint8_t kind = at + 1 < limit ? rom_.ReadByte(at + 1) : 0;
      args.replace(t, 1, std::string(pret::TrainerBattlePointers(game_, kind), 'w'));
    }
    line.size = static_cast<std::uint32_t>(pret::FormSize(args));
    // Tested before the arguments are read, so the loop below stays within limit.
    if (at + 1 + line.size > limit) {
      line.problem = "the macro writes more bytes than the game reads here";
      return line;
    }
    std::uint32_t pos = at + 1;
    std::string text = std::string(macro->name);
    bool first = true;
    const auto put = [&](const std::string& value) {
      text += first ? " " : ", ";
      text += value;
      first = false;
    };
    for (const char form : args) {
      switch (form) {
        case 'b':
          put(std::to_string(rom_.ReadByte(pos)));
          pos += 1;
          break;
        case 'h':
          put(Hex(rom_.ReadByte(pos) | rom_.ReadByte(pos + 1) << 8));
          pos += 2;
          break;
        case 'M':
          // The high byte comes first here, unlike in a halfword: bytes 03 05 give 0x305, where
          // the h form gives 0x503.
          put(Hex(rom_.ReadByte(pos) << 8 | rom_.ReadByte(pos + 1)));
          pos += 2;
          break;
        case 'S': {
          const std::uint16_t number =
              static_cast<std::uint16_t>(rom_.ReadByte(pos) | rom_.ReadByte(pos + 1) << 8);
          const std::string_view name = pret::SpecialName(game_, number);
          if (name.empty()) {
            line.problem = "special " + Hex(number) + " has no name in the projects' table";
            return line;
          }
          put(std::string(name));
          pos += 2;
          break;
        }
        case 'w': {
          // The top byte is cast before its shift, because 0x80 or more moved up by 24 bits does
          // not fit a signed int.
          const std::uint32_t value = rom_.ReadByte(pos) | rom_.ReadByte(pos + 1) << 8 |
                                      rom_.ReadByte(pos + 2) << 16 |
                                      static_cast<std::uint32_t>(rom_.ReadByte(pos + 3)) << 24;
          const std::optional<std::string> word = Word(value);
          if (!word) {
            line.problem = "pointer " + Hex(value) + " lies outside the ROM";
            return line;
          }
          put(*word);
          pos += 4;
          break;
        }
        case 'z':
        case 'Z': {
          const std::uint32_t count = form == 'z' ? 1 : 4;
          // The macro takes no argument for these bytes, so nothing is put. They must be zero in
          // the ROM as well, or the line would assemble to other bytes.
          for (std::uint32_t i = 0; i < count; ++i) {
            if (rom_.ReadByte(pos + i) != 0) {
              line.problem = "the macro writes zero where the ROM holds another value";
              return line;
            }
          }
          pos += count;
          break;
        }
        default:
          break;
      }
    }
    line.text = std::move(text);
    return line;
  }

  // The commands the walk read as one, [begin, end): one macro line each, or a
  // raw line for all of them.
  std::string CommandLines(std::uint32_t begin, std::uint32_t end) {
    std::vector<Line> lines;
    std::string problem;
    // One problem ends the loop and turns the whole range raw, including commands before it that
    // already had a good line.
    for (std::uint32_t at = begin; at < end && problem.empty();) {
      Line line = Command(at, end);
      const std::uint8_t opcode = rom_.ReadByte(at);
      const std::uint32_t size = 1 + line.size;
      // A first command that fills the range alone passes whatever the table says. If more follow,
      // it must have its table size and must not be trainerbattle; later commands must have theirs
      // in any case. An 8-byte msgbox passes when the table gives 6 and 2.
      const bool table_size = static_cast<int>(size) == db_.Record(opcode).total_size;
      if (!line.problem.empty()) {
        problem = line.problem;
      } else if (at == begin ? at + size != end && (!table_size || opcode == kTrainerBattle)
                             : !table_size) {
        // The walk reads a few commands together (msgbox and the like); each of
        // them must then be of the size the command table gives it.
        problem = "the projects' macro and the game read different lengths";
      }
      lines.push_back(std::move(line));
      at += size;
    }
    // The range counts as one line at first, and a raw line leaves it at that. Otherwise the
    // further lines are added: two macros count 2, and msgbox takes one back.
    command_lines_ += 1;
    if (!problem.empty()) {
      raw_lines_ += 1;
      return "\t.byte " + HexBytes(Bytes(begin, end - begin)) + " @ " + problem + "\n";
    }
    command_lines_ += static_cast<int>(lines.size()) - 1;
    // loadword 0 and callstd together are the projects' msgbox.
    if (lines.size() == 2 && rom_.ReadByte(begin) == kLoadWord && rom_.ReadByte(begin + 1) == 0 &&
        rom_.ReadByte(begin + 6) == kCallStd) {
      command_lines_ -= 1;
      // The first command takes 6 bytes, so the second opcode lies at begin + 6 and its argument
      // at begin + 7. Cutting behind the first comma drops the macro name and the 0 and leaves the
      // text's label.
      const std::string& load = lines[0].text;
      const std::string text = load.substr(load.find(", ") + 2);
      return "\tmsgbox " + text + ", " + std::to_string(rom_.ReadByte(begin + 7)) + "\n";
    }
    std::string out;
    for (const Line& line : lines) out += "\t" + line.text + "\n";
    return out;
  }

  std::string ScriptBody(const WalkTrace::Script& script) {
    std::string body;
    for (std::size_t i = 0; i < script.commands.size(); ++i) {
      const std::uint32_t begin = script.commands[i];
      const std::uint32_t end =
          i + 1 < script.commands.size() ? script.commands[i + 1] : script.end;
      if (i > 0) {
        for (const auto& [inner, outer] : inlined_) {
          if (outer == script.offset && inner == begin) body += labels_.at(inner) + "::\n";
        }
      }
      body += CommandLines(begin, end);
    }
    // A script that did not end may have stopped in front of a byte that is no opcode of this
    // game. That byte is written too and counts as a command line and a raw line.
    if (!script.ended && script.end < length_) {
      const std::uint8_t next = rom_.ReadByte(script.end);
      if (next > highest_opcode_) {
        command_lines_ += 1;
        raw_lines_ += 1;
        body += "\t.byte " + HexBytes(std::span(&next, 1)) + " @ opcode above the game's highest\n";
      }
    }
    return body;
  }

  std::string TextBody(std::uint32_t offset) const {
    const std::vector<std::uint8_t> window = Bytes(offset, kStringWindow);
    const pret::Text text = pret::DecodeText(game_, window);
    std::string body;
    if (!text.unnamed.empty()) {
      body += "\t@ the charmap has no name for " + HexBytes(text.unnamed) + ": written as {0xNN}\n";
    }
    if (!text.ended) body += "\t@ no end within " + std::to_string(kStringWindow) + " bytes\n";
    // One line per line of the text, as the projects write them.
    std::string piece;
    // A line-break escape closes the .string line unless nothing or just the final $ follows:
    // Hi\nYou$ gives two lines, Hi\n$ stays one.
    for (std::size_t i = 0; i < text.spelling.size(); ++i) {
      piece += text.spelling[i];
      const bool line_break = text.spelling[i] == '\\' && i + 1 < text.spelling.size() &&
                              (text.spelling[i + 1] == 'n' || text.spelling[i + 1] == 'l' ||
                               text.spelling[i + 1] == 'p');
      if (line_break) {
        piece += text.spelling[++i];
        if (i + 1 < text.spelling.size() && text.spelling.substr(i + 1) != "$") {
          body += "\t.string \"" + piece + "\"\n";
          piece.clear();
        }
      }
    }
    if (!piece.empty() || body.empty()) body += "\t.string \"" + piece + "\"\n";
    return body;
  }

  std::string BrailleBody(std::uint32_t offset) const {
    const bool header =
        std::find(trace_.braille_with_header.begin(), trace_.braille_with_header.end(), offset) !=
        trace_.braille_with_header.end();
    const std::vector<std::uint8_t> window = Bytes(offset, kBrailleWindow);
    std::string body;
    std::span<const std::uint8_t> text(window);
    if (header) {
      body += "\t.byte " + HexBytes(text.first(kBrailleHeader)) + " @ braille window\n";
      text = text.subspan(kBrailleHeader);
    }
    if (const std::optional<std::string> spelling = pret::DecodeBraille(text)) {
      return body + "\t.braille \"" + *spelling + "\"\n";
    }
    // The raw form includes the terminator, or takes the whole window when there is none.
    const auto end = std::find(text.begin(), text.end(), kTextEnd);
    const std::size_t length = end == text.end() ? text.size() : end - text.begin() + 1;
    return body + "\t.byte " + HexBytes(text.first(length)) +
           " @ braille the projects' directive cannot write\n";
  }

  std::string MovementBody(std::uint32_t offset) const {
    const std::vector<std::uint8_t> window = Bytes(offset, kMovementWindow);
    std::string body;
    // 0xFF stops the list before a macro is looked up, while step_end is written first and then
    // stops it. Another step without a macro takes a .byte line and the list goes on.
    for (const std::uint8_t step : window) {
      if (step == kTextEnd) {
        body += "\t@ the list ends on 0xFF, without step_end\n";
        return body;
      }
      const std::string_view name = pret::MovementMacro(game_, step);
      if (name.empty()) {
        body += "\t.byte " + HexBytes(std::span(&step, 1)) + " @ no movement macro\n";
      } else {
        body += "\t" + std::string(name) + "\n";
      }
      if (step == kStepEnd) return body;
    }
    return body + "\t@ no end within " + std::to_string(kMovementWindow) + " bytes\n";
  }

  std::string MartBody(std::uint32_t offset) const {
    const std::vector<std::uint8_t> window = Bytes(offset, kMartWords * 2);
    std::string body;
    // Items are little-endian halfwords, so bytes 0D 00 give 0xD. A value above kLastItem stops
    // the list and is not written as an item; the closing 0 is written.
    for (std::uint32_t i = 0; i < kMartWords; ++i) {
      const std::uint16_t word = static_cast<std::uint16_t>(window[2 * i] | window[2 * i + 1] << 8);
      if (word > kLastItem) return body + "\t@ the list ends on " + Hex(word) + ", not on 0\n";
      body += "\t.2byte " + Hex(word) + "\n";
      if (word == 0) return body;
    }
    return body + "\t@ no end within " + std::to_string(kMartWords) + " items\n";
  }

  const RomImage& rom_;
  pret::Game game_;
  const CommandDatabase& db_;
  std::uint32_t length_;
  int highest_opcode_ = 0xE2;
  WalkTrace trace_;
  std::map<std::uint32_t, std::string> labels_;
  std::map<std::uint32_t, std::uint32_t> inlined_;  // inner script -> the script that holds it
  // Only script bodies move these counters; lines of text, braille, movements and marts are not
  // counted.
  int command_lines_ = 0;
  int raw_lines_ = 0;
};

}  // namespace

std::string PretLabel(PretBlock kind, std::uint32_t offset) {
  // Indexed by PretBlock, so both must keep the same order. The offset is padded to six digits:
  // 0x800 gives EventScript_000800.
  static constexpr const char* kPrefixes[] = {"EventScript", "Text", "Braille", "Movement", "Mart"};
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%s_%06X", kPrefixes[static_cast<int>(kind)], offset);
  return buffer;
}

PretExportResult ExportPret(const RomImage& rom, std::uint32_t offset, pret::Game game) {
  PretExportResult result;
  // result is assigned once Run has returned, so a failed export leaves ok false. bad_alloc is
  // caught first because it is a std::exception too and would otherwise get the internal error's
  // text.
  try {
    result = Exporter(rom, game).Run(offset);
  } catch (const std::bad_alloc&) {
    result = {};
    result.message = ErrorText(kErrOutOfMemory);
  } catch (const std::exception& error) {
    result = {};
    result.message =
        ErrorText(kErrInternal, std::string(ErrorDescription(kErrInternal)) + ": " + error.what());
  }
  return result;
}

PretExportResult ExportPretFile(const std::string& rom_path, std::uint32_t offset,
                                std::optional<pret::Game> game) {
  PretExportResult result;
  RomOpenError error = RomOpenError::kNone;
  std::optional<RomImage> rom = RomImage::Open(rom_path, &error, /*make_writable=*/false);
  if (!rom) {
    result.message = ErrorText(error == RomOpenError::kMissing ? kErrFileNotFound : kErrFileAccess);
    return result;
  }
  // ExportPret does not test the start offset itself. Offset 0 is refused along with those at or
  // past the end.
  if (offset == 0 || offset >= rom->Length()) {
    result.message = ErrorText(kErrOutsideRom);
    return result;
  }
  // A game given by the caller wins over the ROM's code. With neither there is no set of macros to
  // choose, and the export stops.
  if (!game) game = pret::GameOfCode(rom->GameCode());
  if (!game) {
    result.message = "The ROM's game code \"" + rom->GameCode() + "\" is none of " +
                     GameCodeList() + ", so it names no project's macros.";
    return result;
  }
  return ExportPret(*rom, offset, *game);
}

}  // namespace korvex
