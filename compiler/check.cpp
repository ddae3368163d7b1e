#include "compiler/check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>
#include <tuple>

#include "compiler/check_support.h"
#include "compiler/compile_passes.h"
#include "compiler/dynamic_blocks.h"
#include "compiler/line_preparation.h"
#include "core/error_numbers.h"
#include "core/windows1252.h"

// A check runs the compiler's two passes over a scratch copy of the ROM (or a
// blank image), catching each statement's failure instead of ending there.
namespace korvex {
namespace {

using compiler::CheckSource;
using compiler::CompileContext;
using compiler::CompileFailure;

constexpr std::string_view kGameCodes[] = {"AXV", "AXP", "BPR", "BPG", "BPE"};

std::string PathText(const std::string& path) {
  return ToUtf8(DecodeWindows1252(path));
}

bool IsDynamicOrg(const std::vector<std::string_view>& tokens) {
  return tokens.size() >= 2 && (tokens[0] == "#org" || tokens[0] == "#seek") &&
         compiler::IsLabel(tokens[1]);
}

// The ROM to check against, or a blank image of the game's size with its profile.
struct Image {
  std::optional<RomImage> rom;
  GameProfile profile;
  bool blank = false;
};

Image OpenImage(const CheckRequest& request, std::string& failure) {
  Image image;
  if (!request.rom_path.empty()) {
    RomOpenError error = RomOpenError::kNone;
    image.rom = RomImage::Open(request.rom_path, &error, false);
    if (!image.rom) {
      failure = error == RomOpenError::kMissing
                    ? "The ROM \"" + PathText(request.rom_path) + "\" does not exist."
                    : "The ROM \"" + PathText(request.rom_path) + "\" cannot be read.";
      return image;
    }
    image.profile = image.rom->Profile();
    return image;
  }
  std::string code = request.game.empty() ? "BPR" : request.game;
  for (char& c : code) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  const bool known = (code.size() == 3 || code.size() == 4) &&
                     std::find(std::begin(kGameCodes), std::end(kGameCodes),
                               std::string_view(code).substr(0, 3)) != std::end(kGameCodes);
  if (!known) {
    failure = "Unknown game code \"" + PathText(request.game) +
              "\": AXV, AXP, BPR, BPG or BPE (or the four letters of a ROM, BPRE).";
    return image;
  }
  // Every game of the series comes on 16 MiB.
  image.rom = RomImage::Scratch(RomImage::kDebugLength);
  image.profile =
      ProfileForGame(code.substr(0, 3), code.size() == 4 ? static_cast<std::uint8_t>(code[3]) : 0);
  image.blank = true;
  return image;
}

bool ReadScript(const CheckRequest& request, std::string& script, std::string& failure) {
  if (request.script_text) {
    script = *request.script_text;
    return true;
  }
  std::error_code error;
  std::ifstream in(request.script_path, std::ios::binary);
  if (!in || std::filesystem::is_directory(request.script_path, error)) {
    failure = "The script \"" + PathText(request.script_path) + "\" cannot be read.";
    return false;
  }
  script.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// On a blank image every byte from the dynamic start is free: each block goes
// right behind the one before it and its free byte, as the search would put it.
// The search reads bytes past the end as zero, so a run of any other free byte
// must end inside the image.
void PlaceOnBlankImage(CompileContext& context, std::size_t& unplaced) {
  std::int64_t next = context.dynamic_start.value_or(0);
  const std::int64_t length = context.rom.Length();
  for (std::size_t b = 0; b < context.blocks.size(); ++b) {
    compiler::DynamicBlock& block = context.blocks[b];
    const bool past_end = context.free_space_byte != 0 && next + block.size + 1 > length;
    if (unplaced == std::string::npos &&
        (block.size + 1 > compiler::kSearchWindow || next > length - 2 || past_end))
      unplaced = b;
    block.offset = static_cast<std::uint32_t>(std::clamp<std::int64_t>(next, 0, 0xFFFFFFFF));
    next += block.size + 1;
  }
}

// After a failed search the blocks keep offsets in the order of their lines, so
// that the second pass can go on; the first one without room is returned.
void PlaceAfterFailure(CompileContext& context, std::size_t& unplaced) {
  std::int64_t next = context.dynamic_start.value_or(0);
  for (std::size_t b = 0; b < context.blocks.size(); ++b) {
    compiler::DynamicBlock& block = context.blocks[b];
    const bool placed = block.offset != 0 && block.offset >= next;
    if (!placed && unplaced == std::string::npos) unplaced = b;
    if (!placed)
      block.offset = static_cast<std::uint32_t>(std::min<std::int64_t>(next, 0xFFFFFFFF));
    next = static_cast<std::int64_t>(block.offset) + block.size + 1;
  }
}

class Checker {
 public:
  Checker(const CheckRequest& request, CheckResult& result) : request_(request), result_(result) {}

  void Run() {
    std::string script;
    if (!ReadScript(request_, script, result_.failure)) return;
    Image image = OpenImage(request_, result_.failure);
    if (!image.rom) return;

    CompileContext context(std::move(*image.rom), false);
    context.profile = image.profile;
    context.free_space_byte = image.profile.free_space_byte;
    context.dry_run = true;
    context.log_enabled = false;
    const compiler::HeaderListener listener = [this](const compiler::HeaderDefinition& d) {
      result_.symbols.push_back({std::string(d.name),
                                 d.alias ? SymbolKind::kAlias : SymbolKind::kDefine, d.file, d.line,
                                 d.column, static_cast<int>(d.name.size()), std::string(d.value)});
    };
    context.header_listener = &listener;

    std::vector<std::string> raw = compiler::SplitSourceLines(script);
    script = {};
    std::vector<std::size_t> starts;
    std::vector<std::string> lines = compiler::PrepareLines(raw, &starts);
    source_.emplace(request_.script_path, std::move(raw), lines, std::move(starts));
    failed_.assign(lines.size(), false);

    CompileRequest start;
    start.script_path = request_.script_path;
    start.include_base = request_.include_base;
    start.read_std_header = request_.read_std_header;
    start.extra_headers = request_.extra_headers;
    start.program_folder = request_.program_folder;
    try {
      compiler::ReadStartHeaders(start, context);
    } catch (const CompileFailure& failure) {
      // A header the request names is missing: the compile fails before line 1.
      Problem problem = source_->OnSpan(0, 0, 1, Severity::kError, "E53", {});
      problem.message = compiler::MessageText(compiler::FailureMessage(failure, 0, {})) +
                        " A header given to the check does not exist.";
      problems_.push_back(std::move(problem));
    }

    const compiler::LineFailureHandler handler = [&](std::size_t index, std::string_view line,
                                                     const CompileFailure& failure) {
      failed_[index] = true;
      // A block without room sits wherever the check put it; running off the end
      // of the ROM there only repeats the free-space error on its #org line.
      if (failure.error_number == kErrOutsideRom && context.current_block >= 0 &&
          static_cast<std::size_t>(context.current_block) >= first_roomless_block_)
        return;
      problems_.push_back(compiler::FailureProblem(*source_, context, index, line, failure));
    };
    context.pass = compiler::Pass::kMeasure;
    compiler::RunPass(context, lines, &handler);
    context.line = 0;
    // A statement that failed is reported once: the second pass skips it.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (failed_[i]) lines[i].clear();
    }

    Place(context, lines, image.blank);
    context.symbols.SubstituteAll(lines);
    // Before the second pass rewrites "0x" in the buffer.
    compiler::AnalyseScript(*source_, context, lines, failed_, problems_, result_.symbols);

    context.pass = compiler::Pass::kWrite;
    compiler::RunPass(context, lines, &handler);
    context.line = 0;

    AddScriptSymbols();
    Finish();
  }

 private:
  // Free space for the blocks; a block without room is an error on its #org line.
  // Labels of #org lines that failed still get an offset, so that the lines that
  // use them are not reported again.
  void Place(CompileContext& context, const std::vector<std::string>& lines, bool blank) {
    std::size_t unplaced = std::string::npos;
    if (blank) {
      PlaceOnBlankImage(context, unplaced);
    } else if (!context.blocks.empty()) {
      try {
        compiler::PlaceBlocks(context);
      } catch (const CompileFailure&) {
        PlaceAfterFailure(context, unplaced);
      }
    }
    first_roomless_block_ = unplaced;
    compiler::BuildLabelTable(context);

    std::vector<std::string_view> tokens;
    std::size_t block = 0;
    for (std::size_t i = 0; i < source_->LineCount(); ++i) {
      std::string_view prepared = source_->Prepared(i);
      if (prepared.empty() || compiler::IsTextLine(prepared)) continue;
      compiler::SplitTokens(prepared, tokens);
      if (!IsDynamicOrg(tokens)) continue;
      if (failed_[i]) {
        auto& table = context.label_table;
        std::pair<std::string, std::uint32_t> entry{std::string(tokens[1]), 0};
        auto at = std::lower_bound(table.begin(), table.end(), entry);
        if (at == table.end() || at->first != entry.first) table.insert(at, std::move(entry));
        continue;
      }
      if (i >= lines.size() || lines[i].empty()) continue;
      if (block++ != unplaced) continue;
      const compiler::DynamicBlock& b = context.blocks[unplaced];
      std::string message = "Not enough free space found. Cannot compile. The block " + b.label +
                            " needs " + std::to_string(b.size + 1) +
                            " free bytes in a row (its size and one free byte behind it)";
      if (b.size + 1 > compiler::kSearchWindow) {
        message += ", more than the 65,536 bytes the search looks at at once.";
      } else if (unplaced == 0) {
        message += " and the ROM has none from the #dynamic offset on.";
      } else {
        message += " and none are left after the blocks before it.";
      }
      problems_.push_back(source_->OnToken(i, 1, Severity::kError, "no-free-space", message));
    }
  }

  void AddScriptSymbols() {
    std::vector<std::string_view> tokens;
    for (std::size_t i = 0; i < source_->LineCount(); ++i) {
      std::string_view prepared = source_->Prepared(i);
      if (failed_[i] || prepared.empty() || compiler::IsTextLine(prepared)) continue;
      compiler::SplitTokens(prepared, tokens);
      if (tokens.size() < 3) continue;
      const bool define = tokens[0] == "#define" || tokens[0] == "#const";
      const bool alias = tokens[0] == "#alias";
      if (!define && !alias) continue;
      // "#alias replacement word": the word is what scripts write.
      const std::size_t name = alias ? 2 : 1;
      std::string_view written = source_->Written(i, name);
      result_.symbols.push_back(
          {std::string(written), alias ? SymbolKind::kAlias : SymbolKind::kDefine,
           request_.script_path, static_cast<int>(i) + 1, source_->Column(i, name),
           static_cast<int>(written.size()), std::string(source_->Written(i, alias ? 1 : 2))});
    }
  }

  void Finish() {
    const std::string& own = request_.script_path;
    auto key = [&own](const Problem& p) {
      return std::make_tuple(p.file != own, std::cref(p.file), p.line, p.column);
    };
    std::stable_sort(problems_.begin(), problems_.end(),
                     [&](const Problem& a, const Problem& b) { return key(a) < key(b); });
    result_.problems = std::move(problems_);
  }

  const CheckRequest& request_;
  CheckResult& result_;
  std::optional<CheckSource> source_;
  std::vector<bool> failed_;
  std::vector<Problem> problems_;
  // Blocks from this one on found no room (npos: all did).
  std::size_t first_roomless_block_ = std::string::npos;
};

}  // namespace

CheckResult Check(const CheckRequest& request) {
  CheckResult result;
  try {
    Checker(request, result).Run();
  } catch (const std::bad_alloc&) {
    result = CheckResult{};
    result.failure = "Not enough memory to check the script.";
  } catch (const std::exception& error) {
    result = CheckResult{};
    result.failure = std::string("The check stopped: ") + error.what();
  } catch (const CompileFailure& failure) {
    result = CheckResult{};
    result.failure = compiler::MessageText(compiler::FailureMessage(failure, 0, {}));
  }
  if (!result.failure.empty()) result.problems.clear();
  return result;
}

}  // namespace korvex
