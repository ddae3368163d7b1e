// The warnings a compile does not give: they need the whole script at once (which
// block is used, what a label stands for) or look at what a compile lets pass.
#include <algorithm>
#include <optional>
#include <unordered_map>

#include "compiler/check_support.h"
#include "compiler/line_preparation.h"
#include "core/game.h"
#include "core/text_codec.h"
#include "core/text_width.h"
#include "core/windows1252.h"

namespace korvex::compiler {
namespace {

// Walks the script's lines once and sorts them into blocks opened by #org or #seek, noting what
// each block holds, what ends it early and which labels are named where. A label can be used
// before its block exists, so such uses wait in a list and are settled after the walk. After that
// each block gets a kind, judged by its contents first and by what points to it second, and
// references and unused blocks are checked against it. Walk, CountPendingUses and Finish must run
// in that order on one Analysis. Unreachable lines, text and game facts are reported during the
// walk itself.
enum class Kind { kAny, kScript, kString, kBraille, kMovement, kMart, kData };

std::string_view KindName(Kind kind) {
  switch (kind) {
    case Kind::kScript:
      return "script";
    case Kind::kString:
      return "string";
    case Kind::kBraille:
      return "braille";
    case Kind::kMovement:
      return "movement";
    case Kind::kMart:
      return "mart";
    case Kind::kData:
      return "data";
    case Kind::kAny:
      break;
  }
  return "any";
}

// What a pointer parameter of a native command points to, as a block kind.
Kind TargetKind(PointerTarget target) {
  switch (target) {
    case PointerTarget::kScript:
      return Kind::kScript;
    case PointerTarget::kString:
      return Kind::kString;
    case PointerTarget::kBraille:
      return Kind::kBraille;
    case PointerTarget::kMovement:
      return Kind::kMovement;
    case PointerTarget::kMart:
      return Kind::kMart;
    case PointerTarget::kAny:
    case PointerTarget::kNativeCode:
      break;
  }
  return Kind::kAny;
}

// What the walk has seen in one block. The flags add up: a block with commands and #raw values has
// both code and raw set, and KindOf decides which one counts.
struct Block {
  std::string label;  // "" for a static #org
  // Counted from 0; messages and symbols add 1.
  std::size_t line = 0;
  bool code = false;
  bool text = false;
  bool braille = false;
  bool raw = false;
  bool other_data = false;
  // Cleared by the first #raw value written as a word or dword. It starts true, so it says
  // something only when raw is set too.
  bool raw_bytes_only = true;
  bool raw_words = false;
  // Empty when the last #raw value is no plain number, a label for instance; neither of the
  // endings KindOf looks for can match then.
  std::optional<std::uint32_t> last_raw;
  Kind expected = Kind::kAny;  // the first kind a reference expects of it
  std::size_t uses = 0;
  // Says script for every block until Finish has run KindOf over all of them.
  Kind kind = Kind::kScript;
};

struct Reference {
  std::size_t line = 0;
  std::size_t token = 0;
  std::string label;
  Kind expected = Kind::kAny;
  // A view, not a copy: the text it was cut from must stay alive until Finish has run.
  std::string_view keyword;  // as dispatched
};

// A negative or too big number gives nothing, just as a text that is no number does, so callers
// have one case for "no usable value".
std::optional<std::uint32_t> Number(std::string_view text) {
  const std::optional<NumberText> number = ReadNumberText(text);
  if (!number || number->too_big || number->value < 0) return std::nullopt;
  return static_cast<std::uint32_t>(number->value);
}

class Analysis {
 public:
  Analysis(const CheckSource& source, const CompileContext& context, std::vector<Problem>& problems)
      : source_(source), context_(context), problems_(problems) {}

  // The index into lines is also the index into failed and the source's line number from 0, so an
  // empty line is skipped but still counted.
  void Walk(const std::vector<std::string>& lines, const std::vector<bool>& failed) {
    std::vector<std::string_view> tokens;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string_view line = lines[i];
      if (line.empty() && i < failed.size() && failed[i]) {
        // A failed #org still ends the block before it.
        std::string_view prepared = source_.Prepared(i);
        // Without this, the statements after a failed #org would be counted to the block before
        // it, and could be reported as unreachable. Other failed lines stay empty and are skipped.
        if (prepared.starts_with("#org ") || prepared.starts_with("#seek ")) line = prepared;
      }
      if (line.empty()) continue;
      // Text lines are taken out before the split into tokens, since their spaces belong to the
      // text.
      if (IsTextLine(line)) {
        Writes(i);
        if (Block* block = Current()) block->text = true;
        CheckText(i);
        continue;
      }
      SplitTokens(line, tokens);
      Statement(i, tokens);
    }
  }

  void Finish(std::vector<Symbol>& symbols) {
    // All kinds must be known before the first reference is checked, because a reference may point
    // to a block further down.
    for (Block& block : blocks_) block.kind = KindOf(block);
    for (const Reference& ref : references_) CheckReference(ref);
    for (const Block& block : blocks_) {
      if (block.label.empty()) continue;
      // A block without uses is reported only when its kind is one of these four. Scripts and data
      // of no clear kind stay silent.
      const bool data = block.kind == Kind::kString || block.kind == Kind::kBraille ||
                        block.kind == Kind::kMovement || block.kind == Kind::kMart;
      if (data && block.uses == 0) {
        Warn(block.line, 1, "unused-block",
             "The " + std::string(KindName(block.kind)) + " block " + block.label +
                 " is never used: nothing in the script points to it.");
      }
      // The symbol carries the label as the source has it, not the prepared form kept in the
      // block, so name, column and length agree with what the user sees.
      std::string_view written = source_.Written(block.line, 1);
      symbols.push_back({std::string(written), SymbolKind::kLabel, source_.File(),
                         static_cast<int>(block.line) + 1, source_.Column(block.line, 1),
                         static_cast<int>(written.size()), std::string(KindName(block.kind))});
    }
  }

 private:
  // Null before the first #org or #seek. The pointer goes stale when blocks_ grows, so it must not
  // be kept across a new block.
  Block* Current() { return current_ < 0 ? nullptr : &blocks_[static_cast<std::size_t>(current_)]; }

  void Warn(std::size_t line, std::size_t token, std::string code, std::string_view message) {
    problems_.push_back(source_.OnToken(line, token, Severity::kWarning, std::move(code), message));
  }

  // A statement that puts bytes into the current block.
  void Writes(std::size_t i) {
    // One warning for each ended block: with "end" on one line and three commands below it, the
    // first command is reported and the other two are not. The next #org or #seek makes a new
    // report possible.
    if (!ended_by_ || unreachable_reported_) return;
    unreachable_reported_ = true;
    std::string_view prepared = source_.Prepared(i);
    problems_.push_back(source_.OnSpan(
        i, 0, prepared.size(), Severity::kWarning, "unreachable",
        "Nothing reaches this line: \"" + std::string(ended_by_->second) + "\" on line " +
            std::to_string(ended_by_->first + 1) +
            " ends the block before it, and only a block's start can be jumped to."));
  }

  void Use(std::size_t i, std::size_t token, std::string_view label, Kind expected,
           std::string_view keyword) {
    // A parameter that may point to anything has nothing to check. It still counts as a use of the
    // label, because Statement counts uses separately.
    if (expected == Kind::kAny) return;
    references_.push_back({i, token, std::string(label), expected, keyword});
  }

  void Statement(std::size_t i, const std::vector<std::string_view>& tokens) {
    std::string_view keyword = tokens[0];
    if (keyword == "#org" || keyword == "#seek") {
      Block block;
      block.line = i;
      // A #org without a label still opens a block, but no reference can find it and Finish leaves
      // it out.
      if (tokens.size() > 1 && IsLabel(tokens[1])) {
        block.label = tokens[1];
        // The size before the push is the index the new block will get. With a duplicate label
        // emplace keeps the first block, so references go to that one.
        by_label_.emplace(block.label, blocks_.size());
      }
      blocks_.push_back(std::move(block));
      current_ = static_cast<int>(blocks_.size()) - 1;
      ended_by_.reset();
      unreachable_reported_ = false;
      return;
    }
    // Any label in any statement counts as a use, also in directives such as #raw and in
    // parameters whose target kind is not checked.
    for (std::size_t k = 1; k < tokens.size(); ++k) {
      if (!IsLabel(tokens[k])) continue;
      auto found = by_label_.find(std::string(tokens[k]));
      if (found != by_label_.end()) {
        ++blocks_[found->second].uses;
      } else {
        // The block may follow later in the script; CountPendingUses looks again once all blocks
        // are known.
        pending_uses_.emplace_back(tokens[k]);
      }
    }
    Block* block = Current();
    const int opcode =
        keyword.empty() || keyword[0] == '#' ? -1 : context_.names.OpcodeByName(keyword);
    if (opcode >= 0) {
      // Must come before Native, which may set ended_by_ from this very line: a command that ends
      // the flow would otherwise report itself as unreachable.
      Writes(i);
      if (block) block->code = true;
      Native(i, tokens, opcode);
      return;
    }
    if (keyword == "#raw" || keyword == "#binary" || keyword == "#put") {
      Writes(i);
      if (block) Raw(*block, tokens);
      return;
    }
    if (keyword == "#braille" || keyword == "#reserve") {
      Writes(i);
      if (block) (keyword == "#braille" ? block->braille : block->other_data) = true;
      return;
    }
    // The remaining directives are not taken as bytes of the block, so they may follow its end
    // without a warning.
    if (keyword.empty() || keyword[0] == '#') return;
    // The compiler's own words.
    Writes(i);
    if (block) block->code = true;
    Word(i, tokens);
  }

  void Native(std::size_t i, const std::vector<std::string_view>& tokens, int opcode) {
    const CommandRecord& record = CommandDatabase::Instance().Record(opcode);
    ParameterValues values;
    // Parameter p stands in token p + 1, after the keyword. With too few tokens the list of values
    // simply ends early.
    for (std::size_t p = 0; p < record.param_count && p + 1 < tokens.size(); ++p) {
      if (record.params[p].type == ParamType::kPointer && IsLabel(tokens[p + 1]))
        Use(i, p + 1, tokens[p + 1], TargetKind(record.facts.target), tokens[0]);
      // Pushed for labels too, as an empty value, so that a value's index stays the parameter's
      // index.
      values.push_back(Number(tokens[p + 1]));
    }
    CheckGameFacts(source_, context_, i, tokens[0], record, values, problems_);
    if (record.facts.ends_flow) ended_by_.emplace(i, tokens[0]);
  }

  // Handles the words that are not native commands, whose label positions are therefore not in the
  // command table and are spelled out here.
  void Word(std::size_t i, const std::vector<std::string_view>& tokens) {
    std::string_view keyword = tokens[0];
    auto param = [&](std::size_t k) { return k < tokens.size() ? tokens[k] : std::string_view(); };
    auto is_jump = [](std::string_view w) { return w == "goto" || w == "jump"; };
    auto is_kind = [&](std::string_view w) { return is_jump(w) || w == "call" || w == "gosub"; };
    if (keyword == "msgbox" || keyword == "message") {
      if (IsLabel(param(1))) Use(i, 1, param(1), Kind::kString, keyword);
    } else if (keyword == "if" || keyword == "else") {
      // "if" has its condition in token 1, so in "if 0x1 goto @a" the jump word is token 2 and the
      // label token 3. In "else goto @a" they are 1 and 2. Without a jump or call word the label
      // itself stands at first.
      const std::size_t first = keyword == "if" ? 2 : 1;
      const std::size_t target = is_kind(param(first)) ? first + 1 : first;
      if (IsLabel(param(target))) Use(i, target, param(target), Kind::kScript, keyword);
      // Only "else" with goto or jump ends the block. After a call the script comes back, and an
      // "if" may not be taken.
      if (keyword == "else" && is_jump(param(1))) ended_by_.emplace(i, keyword);
    } else if (keyword == "trainerbattle") {
      const std::uint32_t kind = Number(param(1)).value_or(0);
      for (std::size_t k = 4; k < tokens.size(); ++k) {
        // The place of the script label depends on the battle kind. In "trainerbattle 0x1 a b @c
        // @d @e" the label @e is token 6 and must be a script, while @c and @d must be strings.
        const bool script =
            ((kind == 1 || kind == 2) && k == 6) || ((kind == 6 || kind == 8) && k == 7);
        if (IsLabel(tokens[k]))
          Use(i, k, tokens[k], script ? Kind::kScript : Kind::kString, keyword);
      }
    }
  }

  static void Raw(Block& block, const std::vector<std::string_view>& tokens) {
    block.raw = true;
    // A type word holds for the values after it up to the next type word or the end of the line;
    // each #raw line starts again with bytes. In "#raw word 0x1 0x2 byte 0x3" the first two are
    // words.
    ParamType type = ParamType::kByte;
    for (std::size_t k = 1; k < tokens.size(); ++k) {
      std::string_view t = tokens[k];
      if (t == "byte" || t == "b" || t == "char") {
        type = ParamType::kByte;
      } else if (t == "word" || t == "i" || t == "int" || t == "integer") {
        type = ParamType::kWord;
      } else if (t == "dword" || t == "l" || t == "long" || t == "pointer" || t == "p" ||
                 t == "ptr") {
        type = ParamType::kDword;
      } else {
        if (type != ParamType::kByte) block.raw_bytes_only = false;
        if (type == ParamType::kWord) block.raw_words = true;
        block.last_raw = Number(t);
      }
    }
  }

  // The order of the tests is the rule: one command makes the block a script, whatever data it
  // holds as well. What a reference expects is asked only when the raw values do not settle it.
  static Kind KindOf(const Block& block) {
    if (block.code) return Kind::kScript;
    if (block.braille && !block.text && !block.raw) return Kind::kBraille;
    if (block.text && !block.raw && !block.braille && !block.other_data) return Kind::kString;
    if (block.raw && !block.text && !block.braille) {
      // Data by its look: a movement list ends in 0xFE, a mart in the word 0.
      if (block.raw_bytes_only && block.last_raw == 0xFEu) return Kind::kMovement;
      if (block.raw_words && block.last_raw == 0u) return Kind::kMart;
      if (block.expected == Kind::kMovement || block.expected == Kind::kMart) return block.expected;
      return Kind::kData;
    }
    if (block.text || block.raw || block.braille || block.other_data) return Kind::kData;
    // Nothing was written, as with a #org directly followed by another one.
    return Kind::kScript;
  }

  void CheckReference(const Reference& ref) {
    auto found = by_label_.find(ref.label);
    if (found == by_label_.end()) return;
    const Block& block = blocks_[found->second];
    // Data of no clear kind may be what the reference wants, so it passes. Only a block with a
    // definite, different kind is reported.
    if (block.kind == Kind::kData || block.kind == ref.expected) return;
    const bool script_wanted = ref.expected == Kind::kScript;
    std::string message =
        "\"" + ref.label + "\" is " +
        (block.kind == Kind::kScript ? "a script"
                                     : "a " + std::string(KindName(block.kind)) + " block") +
        ", but \"" + std::string(ref.keyword) + "\" expects " +
        (script_wanted ? "a script" : "a " + std::string(KindName(ref.expected))) + " there.";
    Warn(ref.line, ref.token, "label-kind", message);
  }

  void CheckText(std::size_t i) {
    std::string_view line = source_.Prepared(i);
    // The first two characters are the text line's mark; without more there is no text to check.
    if (line.size() <= 2) return;
    const std::string_view text = line.substr(2);
    // Windows-1252 has one byte a character: positions agree with the decoded text.
    if (text.find('[') != std::string_view::npos) {
      for (const TextSpan& span : UnknownBracketCodes(DecodeWindows1252(text))) {
        std::string code(text.substr(span.start, span.length));
        problems_.push_back(source_.OnSpan(
            i, 2 + span.start, span.length, Severity::kWarning, "unknown-text-code",
            "The games know no text code \"" + code + "\": it is written as its characters."));
      }
    }
    CheckTextLayout(i, text);
  }

  // A line of the message box as the game draws it: its glyphs' widths in the
  // game's font against the box; a box shows two lines, \l scrolls them and \p
  // starts a new box.
  void CheckTextLayout(std::size_t i, std::string_view text) {
    const GameFamily family = FamilyOfGame(context_.profile.game_code);
    const int box = MessageBoxWidth(family);
    std::size_t begin = 0;
    int lines_in_box = 1;
    // Runs one past the last character so that the end of the text closes the last line like a
    // break does.
    for (std::size_t at = 0; at <= text.size(); ++at) {
      char letter = 0;
      // Setting bit 0x20 turns a capital into its small letter, so \N (0x4E) is read as \n (0x6E).
      if (at + 1 < text.size() && text[at] == '\\') letter = static_cast<char>(text[at + 1] | 0x20);
      const bool end = at == text.size();
      const bool brk = letter == 'n' || letter == 'l' || letter == 'p' || letter == 'x';
      if (!end && !brk) continue;
      const std::string_view line = text.substr(begin, at - begin);
      const int width = TextLineWidth(DecodeWindows1252(line), family);
      if (width > box) {
        const std::string_view game = GameTitle(context_.profile.game_code);
        problems_.push_back(source_.OnSpan(
            i, 2 + begin, at - begin, Severity::kWarning, "text-too-wide",
            "This line of the message box is " + std::to_string(width) + " pixels wide; " +
                std::string(game.empty() ? "FireRed" : game) + "'s box holds " +
                std::to_string(box) + " (names count as " + std::to_string(kPlayerNameLetters) +
                " letters, buffers as " + std::to_string(kBufferLetters) + ")."));
      }
      // \x closes the text; what follows it is not measured.
      if (end || letter == 'x') break;
      // Equal to 3, not above 2, so each box is reported once: in "a\nb\nc\nd" the break before c
      // warns and the one before d does not.
      if (letter == 'n' && ++lines_in_box == 3) {
        problems_.push_back(source_.OnSpan(
            i, 2 + at, 2, Severity::kWarning, "text-too-many-lines",
            "A third line starts here before any \\p, but the message box shows two: use \\l to "
            "scroll or \\p for a new box."));
      }
      // After a scroll the box shows two lines even if it had one, so a \n behind \l already
      // starts a third.
      if (letter == 'l') lines_in_box = std::max(lines_in_box, 2);
      if (letter == 'p') lines_in_box = 1;
      begin = at + 2;
      // Steps over the letter of the break: with the backslash at 5 the next line begins at 7, and
      // the loop's own step takes at from 6 to 7.
      ++at;
    }
  }

 public:
  // Labels used before their #org line.
  void CountPendingUses() {
    // A label that still has no block is dropped here without a word.
    for (const std::string& label : pending_uses_) {
      auto found = by_label_.find(label);
      if (found != by_label_.end()) ++blocks_[found->second].uses;
    }
    // References stand in script order, so the first one to name a block decides what is expected
    // of it. KindOf reads this, which is why the step must come before Finish.
    for (const Reference& ref : references_) {
      auto found = by_label_.find(ref.label);
      if (found != by_label_.end() && blocks_[found->second].expected == Kind::kAny)
        blocks_[found->second].expected = ref.expected;
    }
  }

 private:
  const CheckSource& source_;
  const CompileContext& context_;
  std::vector<Problem>& problems_;
  std::vector<Block> blocks_;
  // Holds indexes, not pointers, because blocks_ moves its elements as it grows.
  std::unordered_map<std::string, std::size_t> by_label_;
  std::vector<std::string> pending_uses_;
  std::vector<Reference> references_;
  int current_ = -1;
  // The line, from 0, and the keyword that ended the current block; empty while the flow can still
  // go on.
  std::optional<std::pair<std::size_t, std::string_view>> ended_by_;
  bool unreachable_reported_ = false;
};

}  // namespace

// Adds to problems and symbols without clearing them, so the caller may collect from several
// checks.
void AnalyseScript(const CheckSource& source, const CompileContext& context,
                   const std::vector<std::string>& lines, const std::vector<bool>& failed,
                   std::vector<Problem>& problems, std::vector<Symbol>& symbols) {
  Analysis analysis(source, context, problems);
  analysis.Walk(lines, failed);
  analysis.CountPendingUses();
  analysis.Finish(symbols);
}

}  // namespace korvex::compiler
