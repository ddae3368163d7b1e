// A failing statement as a problem: where on its line the fault lies, and a
// sentence after the compiler's own that names what is wrong.
#include <algorithm>
#include <cstdio>

#include "compiler/check_support.h"
#include "compiler/compile_passes.h"
#include "compiler/header_reader.h"
#include "compiler/line_preparation.h"
#include "compiler/statement_table.h"
#include "core/error_numbers.h"
#include "core/text_codec.h"
#include "core/windows1252.h"

namespace korvex::compiler {
namespace {

// Turns a failed statement into a problem with a place on its line and a helpful sentence. A
// failure with error number 0 is told apart by the opening words of its message, any other by its
// number, its marker and the token it names. Both ways give back a Placed, which FailureProblem
// joins to the compiler's message; a single bad character is handed over separately through
// span_at. The wording tests depend on the exact text of the compiler's messages, so a change
// there must be repeated here.
constexpr std::size_t kWhole = static_cast<std::size_t>(-2);

// A token as a message shows it: a very long one cut short.
std::string Brief(std::string_view text) {
  constexpr std::size_t kLongest = 40;
  // One character more than the limit is taken, just to tell a long token from one that fits: 40
  // characters stay whole, 50 become the first 40 and "...".
  std::string shown = Shown(text.substr(0, kLongest + 1));
  if (shown.size() > kLongest) shown = shown.substr(0, kLongest) + "...";
  return shown;
}

std::string Quoted(std::string_view text) {
  return "\"" + Brief(text) + "\"";
}

std::string GameName(std::string_view code) {
  if (code == "AXV") return "Ruby";
  if (code == "AXP") return "Sapphire";
  if (code == "BPR") return "FireRed";
  if (code == "BPG") return "LeafGreen";
  if (code == "BPE") return "Emerald";
  // Worded to fit into the sentence where a game's name would stand.
  return "this ROM";
}

std::string HexText(std::uint32_t value) {
  return "0x" + Hex(value);
}

// Words and dwords show two ranges because the same bits can be written signed or unsigned: -1 and
// 0xFFFF are one word.
std::string RangeOf(ParamType type) {
  switch (type) {
    case ParamType::kByte:
      return "0 to 255 (0xFF)";
    case ParamType::kWord:
      return "-32768 to 32767, or 0x0 to 0xFFFF";
    case ParamType::kDword:
      return "-2147483648 to 2147483647, or 0x0 to 0xFFFFFFFF";
    case ParamType::kPointer:
      break;
  }
  return "0x0 to 0x9FFFFFF, or a label";
}

// The closest name of the language to an unknown keyword, when one is near.
std::string NearestKeyword(std::string_view keyword) {
  // An empty keyword would be near to any very short name, and a very long one is not worth
  // comparing with the whole language.
  if (keyword.empty() || keyword.size() > 40) return {};
  // Edit distance: how many letters must be added, dropped or exchanged to turn one name into the
  // other. One row of the usual table is enough; after step i, row[j] is the distance between the
  // first i letters of a and the first j letters of b.
  auto distance = [](std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
      std::size_t diagonal = row[0];
      row[0] = i;
      for (std::size_t j = 1; j <= b.size(); ++j) {
        // Saves the old value before it is overwritten, since the next column needs it as its
        // diagonal.
        std::size_t above = row[j];
        row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
        diagonal = above;
      }
    }
    return row[b.size()];
  };
  std::string best;
  // Short keywords allow one wrong letter, longer ones two. With two, a keyword of three letters
  // would match almost any other short name.
  std::size_t best_distance = keyword.size() <= 4 ? 1 : 2;
  auto consider = [&](std::string_view name) {
    // A difference in length is already a lower bound of the distance, so such names are skipped.
    // Both sides add instead of subtracting because the sizes are unsigned.
    if (name.size() + best_distance < keyword.size() ||
        name.size() > keyword.size() + best_distance)
      return;
    std::size_t d = distance(keyword, name);
    // Among equally near names the first one stays; a later one must be strictly nearer.
    if (d <= best_distance && (best.empty() || d < best_distance)) {
      best = name;
      best_distance = d;
    }
  };
  // Commands come before words and directives and so win a tie. Opcode 0x5C is offered as
  // "trnbattle" instead of the name in its record.
  for (const CommandRecord& record : CommandDatabase::Instance().Records())
    consider(record.opcode == 0x5C ? std::string_view("trnbattle") : record.name);
  for (const auto& entry : WordTable()) consider(entry.first);
  for (const auto& entry : DirectiveTable()) consider(entry.first);
  return best;
}

struct Placed {
  std::size_t token = 0;  // kWhole: the whole statement
  std::string second;     // the naming sentence
};

// The missing parameters of a statement with too few, by their types when the
// statement is a native command.
std::string MissingParameters(const CompileContext& context, std::string_view keyword,
                              std::size_t given, std::size_t expected) {
  const int opcode = context.names.OpcodeByName(keyword);
  // With 1 of 3 given this reads "Parameters 2 to 3", with 2 of 3 "Parameter 3"; the verb at the
  // end follows the same test.
  std::string which = given + 1 == expected ? "Parameter " + std::to_string(expected)
                                            : "Parameters " + std::to_string(given + 1) + " to " +
                                                  std::to_string(expected);
  if (opcode >= 0) {
    const CommandRecord& record = CommandDatabase::Instance().Record(opcode);
    which += " (";
    // i counts from 0, so starting at given lands on the first missing parameter. The second bound
    // keeps the index inside the record, as expected was read from a message.
    for (std::size_t i = given; i < expected && i < record.param_count; ++i) {
      if (i > given) which += ", ";
      which += ParamTypeName(record.params[i].type);
    }
    which += ")";
  }
  return which + " of " + Quoted(keyword) + (given + 1 == expected ? " is" : " are") + " missing.";
}

std::size_t ExpectedCount(std::string_view message) {
  std::size_t at = message.find("The correct number is ");
  // 0 stands for "the message gives no number", which the caller words differently.
  if (at == std::string_view::npos) return 0;
  // 22 is the length of the phrase searched for. The rest is copied into a string because atoi
  // needs a closing zero; it stops at the first character that is no digit.
  return static_cast<std::size_t>(std::atoi(std::string(message.substr(at + 22)).c_str()));
}

Placed PlaceWorded(const CompileContext& context, const std::vector<std::string_view>& tokens,
                   const CompileFailure& failure) {
  const std::string& message = failure.message;
  std::string_view keyword = tokens.empty() ? std::string_view() : tokens[0];
  const std::size_t given = tokens.empty() ? 0 : tokens.size() - 1;
  auto unknown = [&] {
    std::string second = "No command, statement or directive is called " + Quoted(keyword) + ".";
    if (std::string near = NearestKeyword(keyword); !near.empty())
      second += " Did you mean \"" + near + "\"?";
    // Replaces the sentence built above, which would quote an empty name.
    if (keyword.empty()) second = "The line begins with a space, which makes an empty keyword.";
    return second;
  };
  if (message.starts_with("Unknown keyword")) return {0, unknown()};
  if (message.starts_with("Invalid keyword")) {
    // The message has two causes: a native command above the ROM's highest opcode, or a word of
    // the compiler that this game lacks. An opcode found means the first.
    const int opcode = context.names.OpcodeByName(keyword);
    if (opcode >= 0) {
      return {0, Quoted(keyword) + " is opcode " + HexText(static_cast<std::uint32_t>(opcode)) +
                     "; " + GameName(context.profile.game_code) + " has opcodes up to " +
                     HexText(static_cast<std::uint32_t>(context.profile.highest_opcode)) + "."};
    }
    return {0, Quoted(keyword) + " exists on Emerald only."};
  }
  if (message.starts_with("No #org")) {
    // An unknown keyword before the first #org gets this message too.
    const bool known = context.names.OpcodeByName(keyword) >= 0 || keyword == "=" ||
                       WordTable().contains(keyword) || DirectiveTable().contains(keyword);
    // Without this test a misspelled first keyword would be described as a missing #org.
    if (!known) return {0, unknown()};
    return {0, (keyword == "=" ? std::string("This text line") : Quoted(keyword)) +
                   " writes bytes, but no #org or #seek comes before it."};
  }
  if (message.starts_with("Too many")) {
    const std::size_t expected = ExpectedCount(message);
    // given counts the tokens after the keyword. With 2 expected and 4 given the sentence says "2
    // more given", and the mark goes on token 3, the first one too many.
    std::string second = Quoted(keyword) + " takes " + std::to_string(expected) +
                         (expected == 1 ? " parameter" : " parameters") + "; " +
                         std::to_string(given - expected) + " more given";
    // An extra space yields an empty token, which counts as a parameter though nothing can be seen
    // there.
    const bool doubled = std::find(tokens.begin() + 1, tokens.end(), "") != tokens.end();
    second += doubled ? " (two spaces in a row make an empty one)." : ".";
    return {expected + 1, second};
  }
  if (message.starts_with("Too less")) {
    const std::size_t expected = ExpectedCount(message);
    if (expected == 0) return {0, Quoted(keyword) + " needs at least one parameter."};
    // A missing parameter has no token of its own, so the keyword is marked.
    return {0, MissingParameters(context, keyword, given, expected)};
  }
  if (message.starts_with("No dynamic start")) {
    return {1, "A #dynamic line must come before the first #org with a label, here " +
                   Quoted(tokens.size() > 1 ? tokens[1] : "") + "."};
  }
  if (message.starts_with("Duplicate dynamic label")) {
    return {1, Quoted(tokens.size() > 1 ? tokens[1] : "") + " is the label of an earlier #org."};
  }
  // Any other wording keeps the mark on the keyword and adds no sentence.
  return {0, {}};
}

// The character of a text line or #braille line that the game's table lacks.
std::string BadCharacter(std::string_view line, bool braille, std::size_t& at) {
  // The length of "#braille " or of the two-character mark of a text line; it is added again when
  // the position is handed back.
  std::size_t skip = braille ? 9 : 2;
  std::string text(line.size() > skip ? line.substr(skip) : std::string_view());
  if (braille) UpperCase(text);
  std::u32string decoded = DecodeWindows1252(text);
  // One byte more than the text needs, for the end mark appended below.
  std::vector<std::uint8_t> bytes((braille ? CountBraille(decoded) : CountText(decoded)) + 1, 0);
  EncodeResult result =
      braille ? EncodeBraille(decoded + U"\\X", bytes) : EncodeText(decoded + U"\\x", bytes);
  // A position behind the line's own characters would lie in the appended end mark, so there is
  // nothing to show. at is left untouched then.
  if (result.ok || result.bad_position >= decoded.size()) return {};
  // Each Windows-1252 byte decodes to one character, so the encoder's position can be used on the
  // bytes too.
  at = skip + result.bad_position;
  char code[16];
  // At least four digits, as code points are usually written: 0xE9 becomes U+00E9.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(result.bad_character));
  // Messages are built in Windows-1252 and turned into UTF-8 at the end.
  return std::string(braille ? "Braille" : "Game text") + " cannot hold the character \"" +
         std::string(1, text[result.bad_position]) + "\" (" + code + ").";
}

Placed PlaceNumbered(const CompileContext& context, std::string_view line,
                     const std::vector<std::string_view>& tokens, const CompileFailure& failure,
                     std::size_t& span_at) {
  std::string_view keyword = tokens.empty() ? std::string_view() : tokens[0];
  // npos when the failing token is not found on the line. Each case below must test that before it
  // uses k as a token number.
  const std::size_t k = TokenIndex(line, failure.token);
  const std::string value = k == std::string_view::npos ? std::string() : Brief(failure.token);
  switch (failure.error_number) {
    case kErrOverflow: {
      if (k == std::string_view::npos) break;
      std::string second = "\"" + value + "\" does not fit parameter " + std::to_string(k) +
                           " of " + Quoted(keyword);
      const int opcode = context.names.OpcodeByName(keyword);
      if (opcode >= 0 && k >= 1) {
        const CommandRecord& record = CommandDatabase::Instance().Record(opcode);
        if (k <= record.param_count) {
          // Token 0 is the keyword, so token k is parameter k - 1 of the record.
          ParamType type = record.params[k - 1].type;
          second += ", a " + std::string(ParamTypeName(type)) + ": " + RangeOf(type);
        }
      }
      return {k, second + "."};
    }
    case kErrTypeMismatch: {
      if (k == std::string_view::npos) {
        // No token to point at in a #org or #seek means the label was a bare "@"; token 1 is where
        // it stands.
        if (keyword == "#org" || keyword == "#seek")
          return {1, "A label needs a name after \"@\"."};
        break;
      }
      // The marker tells a label or define that was looked up and not found from a text that is
      // simply no number.
      if (failure.marker == Marker::kMissingLabel) {
        std::string second = "\"" + value + "\" is not the label of any #org in the script.";
        if (value.find("0x") != std::string::npos)
          second += " A label holding \"0x\" cannot be referred to.";
        return {k, second};
      }
      if (failure.marker == Marker::kMissingDefine)
        return {k, "\"" + value + "\" is not defined by the script or the headers it reads."};
      if (!value.empty() && value.front() == '-')
        return {k, "A pointer cannot be negative (" + value + ")."};
      return {k, "\"" + value + "\" is not a number."};
    }
    case kErrMissingParameter: {
      // This number also comes from a character the game's table lacks, so text and braille lines
      // are searched for one first.
      if (IsTextLine(line) || keyword == "#braille") {
        std::string second = BadCharacter(line, keyword == "#braille", span_at);
        // span_at is set at this point and wins over kWhole in FailureProblem, so the single
        // character gets marked.
        if (!second.empty()) return {kWhole, second};
      }
      // Marks the last token written, after which the target should stand: in "if 0x1 goto" that
      // is "goto".
      if (keyword == "if" || keyword == "else")
        return {tokens.size() - 1, "The target of " + Quoted(keyword) + " is missing."};
      return {0, "A parameter of " + Quoted(keyword) + " is missing."};
    }
    case kErrFileNotFound: {
      // The failure's own token is not used; each name is looked up again and the first that does
      // not resolve is marked.
      for (std::size_t i = 1; i < tokens.size(); ++i) {
        if (!ResolveHeaderPath(std::string(tokens[i]), context.folders).empty()) continue;
        // A name written in quotes, as C has it, is shown in just those.
        std::string_view name = tokens[i];
        const bool in_quotes = name.size() >= 2 && name.front() == '"' && name.back() == '"';
        if (in_quotes) name = name.substr(1, name.size() - 2);
        return {i, "The header " + Quoted(name) + " was not found." +
                       (in_quotes ? " The quotes count as part of its name." : "")};
      }
      break;
    }
    case kErrOutsideRom: {
      std::string second =
          "It lies beyond the end of the ROM (" + HexText(context.rom.Length()) + " bytes).";
      if (k != std::string_view::npos) return {k, second};
      return {kWhole, second};
    }
    default:
      break;
  }
  // Reached by other error numbers and by cases that found no token: the keyword or the known
  // token is marked, without a sentence.
  return {k == std::string_view::npos ? 0 : k, {}};
}

}  // namespace

// dispatched is the line as the compiler took it, and token numbers are counted on it. The mark is
// then placed by source on the line with the given index, counted from 0.
Problem FailureProblem(const CheckSource& source, const CompileContext& context, std::size_t index,
                       std::string_view dispatched, const CompileFailure& failure) {
  std::vector<std::string_view> tokens;
  if (!IsTextLine(dispatched)) {
    SplitTokens(dispatched, tokens);
  } else {
    // A text line has no tokens to split; this single entry lets the code below treat its mark
    // like a keyword.
    tokens.push_back("=");
  }
  // Stays npos unless BadCharacter finds a position.
  std::size_t span_at = std::string::npos;
  Placed placed = failure.error_number == 0
                      ? PlaceWorded(context, tokens, failure)
                      : PlaceNumbered(context, dispatched, tokens, failure, span_at);
  std::string code = "E" + std::to_string(failure.error_number);
  if (failure.error_number == 0) {
    // The tests mirror those of PlaceWorded; a new wording needs an entry in both, or it ends up
    // with the code "error" and no sentence.
    const std::string& m = failure.message;
    code = m.starts_with("Unknown keyword")           ? "unknown-keyword"
           : m.starts_with("Invalid keyword")         ? "invalid-keyword"
           : m.starts_with("No #org")                 ? "no-org"
           : m.starts_with("Too many")                ? "too-many-parameters"
           : m.starts_with("Too less")                ? "too-few-parameters"
           : m.starts_with("No dynamic start")        ? "no-dynamic-start"
           : m.starts_with("Duplicate dynamic label") ? "E457"
                                                      : "error";
  }
  // The compiler's own wording, its lines run together, then the naming sentence.
  std::string message = FailureMessage(failure, static_cast<int>(index) + 1, {});
  std::replace(message.begin(), message.end(), '\n', ' ');
  while (!message.empty() && message.back() == ' ') message.pop_back();
  // The compiler's sentence shows a keyword whole, however long.
  constexpr std::size_t kLongest = 300;
  // Cut before the naming sentence is added, so that sentence survives however long the keyword
  // is.
  if (message.size() > kLongest) message = message.substr(0, kLongest) + "...";
  if (!placed.second.empty()) message += " " + placed.second;

  const std::string_view prepared = source.Prepared(index);
  // The narrowest place known wins: one character, then the whole statement, then a token. kWhole
  // has to be tested before OnToken, as it is no real token number.
  if (span_at != std::string::npos)
    return source.OnSpan(index, span_at, 1, Severity::kError, code, message);
  if (placed.token == kWhole)
    return source.OnSpan(index, 0, prepared.size(), Severity::kError, code, message);
  return source.OnToken(index, placed.token, Severity::kError, code, message);
}

}  // namespace korvex::compiler
