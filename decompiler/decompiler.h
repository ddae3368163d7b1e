#pragma once

#include <cstdint>
#include <string>

#include "core/rom_image.h"
#include "decompiler/decompile_options.h"

// Decompile: the bytecode that starts at a ROM offset, with the texts, braille,
// movement lists and marts it points to, back into Ivrel source that compiles
// again. The library shows nothing itself: it returns the text or the message.
namespace korvex {

// Values that outlive one call, owned by the caller (the editor keeps one for the
// whole program, korvex-cli one per run). A decompile updates them from the ROM
// it reads.
struct DecompilerState {
  int highest_opcode = 0xE2;  // of the ROM read last; 0xE2 before any
  std::string game_code;      // of the ROM read last; "" before any
};

struct DecompileRequest {
  std::uint32_t offset = 0;
  DecompileOptions options;
  // The program-wide level-script switch (the document's Level Script toggle).
  bool level_script = false;
  // Folder holding "std.ivh", "stditems.ivh", "stdpoke.ivh", "stdattacks.ivh".
  std::string program_folder;
};

struct DecompileResult {
  enum class Status {
    kDone,     // text holds the document
    kNothing,  // start offset 0: nothing was read, the document stays as it is
    kFailed,   // message holds the text of the error box; the document stays as it is
  };
  Status status = Status::kNothing;
  std::string text;     // UTF-8, CR LF line breaks, no line break at the end
  std::string message;  // 'Error 53 "File not found".' and the like
  double seconds = 0;   // elapsed time of the run
  // A level-script header failed to read: the run was made again as an ordinary
  // script, and the caller releases the document's Level Script toggle.
  bool level_script_released = false;

  bool ok() const { return status == Status::kDone; }
  // "Script decompiled in 0.012 seconds." for the status bar.
  std::string StatusText() const;
};

// Decompiles from an image in memory. Never writes to it.
DecompileResult Decompile(const RomImage& rom, const DecompileRequest& request,
                          DecompilerState& state);
// Opens the ROM file read-only first; a file that cannot be read fails with the
// message of its error number.
DecompileResult DecompileFile(const std::string& rom_path, const DecompileRequest& request,
                              DecompilerState& state);

}  // namespace korvex
