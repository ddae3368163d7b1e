#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The Ivrel compiler: one script into a ROM image, in two passes. A compile never
// shows anything itself; it returns what the user must see and the caller decides
// where the message box, the caret, the status text, the output window or the
// clipboard come in.
namespace korvex {

// A dynamic block placed by a compile: the range a later #clean erases.
struct PlacedBlock {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

// What outlives one compile. Owned by the caller (the editor keeps one for the
// run of the program; korvex-cli one per invocation) and passed to every compile.
struct CompilerState {
  // Of the ROM read last (0xE2 and "" before any).
  int highest_opcode = 0xE2;
  std::string game_code;
  // Blocks placed by the last successful compile that placed any; #clean empties it.
  std::vector<PlacedBlock> placed_blocks;
  // The ROM those blocks were placed in ("" for none).
  std::string placed_blocks_rom;
};

struct CompileRequest {
  // The ROM to write into. Ignored by a debug compile, which works on an
  // in-memory 16 MiB scratch image of zero bytes and writes nothing anywhere.
  std::string rom_path;
  bool debug = false;
  // The script as Windows-1252 bytes. When absent, script_path is read.
  std::optional<std::string> script_text;
  // Named in failure messages when not empty.
  std::string script_path;
  // The file the text came from, for the undo history, when script_path is left
  // empty (the editor's text is named in no failure message).
  std::string script_origin;
  // Folder that relative #include paths with a folder resolve against first;
  // empty: the folder of script_path.
  std::string include_base;
  bool batch = false;
  // The log switch (off: the NoLog setting is set).
  bool log_enabled = true;
  // Off: "std.ivh" is not read (the batch compiler's "Include STD" unticked).
  bool read_std_header = true;
  // Headers read right after "std.ivh" (the batch compiler's choice).
  std::vector<std::string> extra_headers;
  // Where "std.ivh", "stditems.ivh" etc. live.
  std::string program_folder;
};

struct DynamicLabel {
  std::string label;  // "@main"
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

struct CompileResult {
  bool success = false;
  // Failure: the warning box's text (Windows-1252), lines separated by "\n".
  std::string message;
  // Failure: the numbered error (0 for the worded messages).
  int error_number = 0;
  // Failure: the source line the caret goes to, from 1; 0 when no line was read.
  int failing_line = 0;
  // Success: the log, lines separated by CR LF, without a final line break. A batch
  // caller puts the window's earlier text behind it itself.
  std::string log;
  // Success: every dynamic block of the script, in table order (labels and offsets
  // for the output window's lists).
  std::vector<DynamicLabel> labels;
  // Success: "Script compiled in 0.012 seconds."
  std::string status_text;
  double elapsed_seconds = 0;
  // Success with the log switched off: the first block's offset in upper-case
  // hexadecimal ("800000"), empty when nothing goes to the clipboard.
  std::string clipboard_text;
  // What opening the ROM did about a save a crash had interrupted ("" when
  // nothing), for the user to be told whether or not the compile succeeds.
  std::string rom_notice;
};

// Compiles one script. The ROM file changes only when the compile succeeds; the
// state's placed-block list likewise. Never throws.
CompileResult Compile(const CompileRequest& request, CompilerState& state);

}  // namespace korvex
