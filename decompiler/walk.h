#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/command_database.h"
#include "core/rom_image.h"
#include "decompiler/decompile_options.h"
#include "decompiler/header_names.h"
#include "decompiler/offset_queue.h"
#include "decompiler/script_walk.h"

// The walk shared by its modes: which bytes are read, which pointers are
// followed, where scripts and data items end. One Walker serves one run.
namespace korvex {

// How far the walk reads each kind of data item for its end, and the highest
// item number a mart list holds.
inline constexpr std::uint32_t kStringWindow = 1000;
inline constexpr std::uint32_t kBrailleWindow = 400;
inline constexpr std::uint32_t kBrailleHeader = 6;  // the window header after a hidebox
inline constexpr std::uint32_t kMovementWindow = 512;
inline constexpr std::uint32_t kMartWords = 100;
inline constexpr std::uint16_t kLastItem = 376;

// kPointers reads scripts as kErase does but builds no text: for RunScripts with
// pointer_use, where the text would be most of the time.
enum class WalkMode { kDecompile = 0, kMeasure = 1, kErase = 2, kPointers = 3 };

// Thrown inside a run when a level-script header cannot be read; the run is then
// made again as an ordinary script.
struct LevelScriptFailure {};

// What a walk read, for writers of other formats: where each script's commands
// start and end, and the data items it reached.
struct WalkTrace {
  struct Script {
    std::uint32_t offset = 0;
    std::vector<std::uint32_t> commands;  // the offset of each command read, in order
    std::uint32_t end = 0;                // just past the last command read
    bool ended = false;                   // on a terminating command
  };
  std::vector<Script> scripts;
  std::vector<std::uint32_t> strings, braille, movements, marts;
  std::vector<std::uint32_t> braille_with_header;  // braille led by the six-byte window header
};

struct WalkSettings {
  WalkMode mode = WalkMode::kDecompile;
  DecompileOptions options;
  bool level_script = false;
  std::string program_folder;
  bool std_header_present = false;
  // When set, called with every pointer operand the walk reads; with
  // pointer_target set, only with those pointing there.
  std::function<void(const PointerUse&)> pointer_use;
  std::optional<std::uint32_t> pointer_target;
  WalkTrace* trace = nullptr;  // filled in when given
};

class Walker {
 public:
  Walker(const RomImage& rom, WalkSettings settings);

  // Runs the walk from the start offset (not 0). Throws LevelScriptFailure.
  void Run(std::uint32_t start);
  // Reads the scripts at every start (not 0) and what they reach; no data items.
  void RunScripts(std::span<const std::uint32_t> starts);

  // Measure mode: the offset just past the first script, or 0.
  std::uint32_t MeasuredEnd() const { return measured_end_; }
  // Erase mode: the ranges to overwrite.
  const std::vector<ByteRange>& Footprint() const { return footprint_; }
  // Decompile mode: the assembled document.
  std::string TakeText();

 private:
  // What reading one command left behind.
  struct Outcome {
    bool terminating = false;
    std::optional<std::uint8_t> next_opcode;  // a look-ahead byte that is the next opcode
  };
  enum class ItemKind : char {
    kScript = 's',
    kString = 't',
    kBraille = 'b',
    kMovement = 'm',
    kMart = 'r',
  };

  // Reading at the current position. Bytes past the end of the ROM read as zero.
  std::uint8_t Byte();
  std::uint16_t Word();
  std::uint32_t Dword();

  void ReadScripts();
  void ReadScript(std::size_t index);
  void ReadLevelScriptHeader();
  // One command: its line, and whether the script ends after it (the table's facts).
  Outcome ReadCommand(std::uint8_t opcode);
  Outcome ReadOwnForm(const CommandRecord& record);
  void ReadGeneric(const CommandRecord& record);
  Outcome ReadLoadPointer(const CommandRecord& record);
  Outcome ReadCopyVarIfNotZero(const CommandRecord& record);
  Outcome ReadSetWildBattle(const CommandRecord& record);
  void ReadTrainerBattle(const CommandRecord& record);
  void ReadDataItems();
  void ReadString(std::uint32_t offset);
  void ReadBraille(std::uint32_t offset);
  void ReadMovement(std::uint32_t offset);
  void ReadMart(std::uint32_t offset);

  // Text pieces. Each appends to the document.
  void SeparatorLine();                   // the script separator, with comments on
  void Line();                            // CR LF
  void Name(std::string_view name);       // a command or directive word
  void Number(std::uint32_t value);       // " 0x" and upper-case hex
  void Symbol(std::string_view name);     // " " and the name
  void GenericWord(std::uint16_t value);  // PLAYERFACING, LASTRESULT, LASTTALKED
  void MessageType(std::uint8_t value);   // MSG_FACE ... of msgbox
  void GiftType(std::uint8_t value);      // MSG_OBTAIN, MSG_FIND of giveitem
  void People(std::uint16_t value);       // MOVE_PLAYER, MOVE_CAMERA, LASTTALKED
  void LastResultOr(std::uint16_t value, void (Walker::*otherwise)(std::uint16_t));
  void Item(std::uint16_t value);
  void Species(std::uint16_t value);
  void Attack(std::uint16_t value);
  void Decoration(std::uint16_t value);      // bufferdecoration: 1 to 120
  void GiftDecoration(std::uint16_t value);  // giveitem3: up to 376
  void HeaderValue(HeaderFile file, std::uint16_t value, std::uint32_t line, bool in_range);
  // A pointer; followed into the queue when valid and a queue is given.
  void Pointer(std::uint32_t pointer, OffsetQueue* follow = nullptr,
               ItemKind kind = ItemKind::kScript);
  void FollowedPointer(std::uint32_t pointer, PointerTarget target);
  void TextComment(std::uint32_t pointer, char kind);  // string or braille comment
  void OrgLine(std::uint32_t offset, std::optional<std::string> label);
  void SectionBanner(std::string_view title, int hyphens);
  std::string Label(ItemKind kind, std::size_t index) const;
  void AddRange(std::uint32_t begin, std::uint64_t end);

  // Final assembly (text_assembly.cpp).
  std::string ResolveMarkers(const std::string& body) const;
  void CheckInclude(HeaderFile file);

  const RomImage& rom_;
  const CommandDatabase& db_;
  WalkSettings settings_;
  std::uint32_t length_ = 0;
  std::uint64_t pos_ = 0;  // wide, so reading on from the top of the range never wraps
  // Where the script, command and dword being read began, for pointer_use.
  std::uint32_t script_at_ = 0, command_at_ = 0, dword_at_ = 0;
  std::uint8_t opcode_ = 0;

  GameProfile profile_;
  int highest_opcode_ = 0xE2;
  bool std_names_ = false;  // names of std.ivh (Normal, Enhanced)
  bool enhanced_ = false;
  bool comments_ = true;
  bool refactor_ = false;
  bool text_ = true;  // the text pieces append to out_
  std::string cc_;
  HeaderNames headers_;

  OffsetQueue scripts_, strings_, braille_, moves_, marts_;
  bool queue_items_ = true;       // the data item queues are kept (not when nothing reads them)
  std::size_t scripts_read_ = 0;  // entries of the script queue that were read
  bool level_script_ = false;
  struct TableEntry {
    std::uint32_t table_offset;
    std::uint16_t first, second;
    std::uint32_t script_pointer;
    std::uint16_t after;
  };
  std::vector<TableEntry> tables_;

  int nop_count_ = 0;
  std::uint32_t measured_end_ = 0;
  std::vector<ByteRange> footprint_;

  std::string out_;
  std::string includes_;  // include lines, which stand above everything else
  std::array<bool, 3> include_done_{};
  std::array<std::size_t, 3> include_scan_{};
  std::size_t hidebox_scan_ = 0;
  bool hidebox_seen_ = false;
  std::unordered_map<std::uint32_t, std::string> string_comments_, braille_comments_;
};

}  // namespace korvex
