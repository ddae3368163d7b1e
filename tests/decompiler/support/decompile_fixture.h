#pragma once

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "decompiler/decompiler.h"
#include "support/rom_builder.h"

namespace korvex::testing {

// A program folder with chosen header files, and one-call decompiles of small ROMs.
class DecompileFixture {
 public:
  DecompileFixture() { WriteFile("std.ivh", "#define LASTRESULT 0x800D\r\n"); }

  void WriteFile(std::string_view name, std::string_view text) {
    // Binary mode keeps the "\r\n" of the text as it is. The stream is a temporary, so the file is
    // closed before the next statement can read it.
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  void RemoveFile(std::string_view name) { std::filesystem::remove(folder_ / name); }
  // A header whose line n + 1 defines PREFIX_n, for values 0 to count - 1.
  void WriteNumberedHeader(std::string_view name, std::string_view prefix, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      text +=
          "#define " + std::string(prefix) + std::to_string(i) + " " + std::to_string(i) + "\r\n";
    }
    WriteFile(name, text);
  }
  std::string Folder() const { return folder_.Path().string(); }

  DecompileResult Run(const std::vector<std::uint8_t>& bytes, std::uint32_t offset,
                      DecompileOptions options = {}, bool level_script = false) {
    const RomImage rom = RomImage::FromBytes(bytes);
    DecompileRequest request;
    request.offset = offset;
    request.options = std::move(options);
    request.level_script = level_script;
    request.program_folder = Folder();
    DecompilerState state;
    return Decompile(rom, request, state);
  }
  std::string Text(const std::vector<std::uint8_t>& bytes, std::uint32_t offset,
                   DecompileOptions options = {}, bool level_script = false) {
    return Run(bytes, offset, std::move(options), level_script).text;
  }

 private:
  TempDir folder_;
};

inline std::string JoinLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  // Each line added its own break and the last one goes: {"a", "b"} gives "a\r\nb". With an empty
  // list there is nothing to cut, and size() - 2 would wrap around.
  if (!text.empty()) text.resize(text.size() - 2);
  return text;
}

inline DecompileOptions Options(DecompileMode mode, bool comments = true, bool refactoring = false,
                                std::string dynamic = {}) {
  DecompileOptions options;
  options.mode = mode;
  options.comments = comments;
  options.refactoring = refactoring;
  options.dynamic_offset = std::move(dynamic);
  return options;
}

}  // namespace korvex::testing
