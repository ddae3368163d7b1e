#include "core/text_codec.h"

#include <algorithm>
#include <optional>

#include "core/codec_support.h"
#include "core/text_tables.h"

namespace korvex {

namespace {

namespace tt = text_tables;

// The longest bracket name, brackets included ("[otherteamleader]", "[darknavyblue_fr]").
constexpr std::size_t kLongestName = 17;

void AppendHexArgument(std::u32string& out, std::uint8_t byte) {
  constexpr char32_t kDigits[] = U"0123456789ABCDEF";
  out += U"\\h";
  out.push_back(kDigits[byte >> 4]);
  out.push_back(kDigits[byte & 0x0F]);
}

bool TakesArgument(std::uint8_t byte) {
  return byte == 0xF8 || byte == 0xF9 || byte == 0xFC || byte == 0xFD;
}

char32_t AsciiLower(char32_t c) {
  return c >= U'A' && c <= U'Z' ? c + 0x20 : c;
}

// The colour names a text may use are those of one game, picked by the first of
// "_rs", "_fr", "_em" the text contains (case-sensitive). Looked up only when a
// bracket is met that is not a buffer or control name.
class ColourChoice {
 public:
  explicit ColourChoice(std::u32string_view text) : text_(text) {}

  const std::unordered_map<std::string, std::uint8_t>* Codes() {
    if (!game_) {
      if (text_.find(U"_rs") != std::u32string_view::npos) {
        game_ = tt::kRubySapphire;
      } else if (text_.find(U"_fr") != std::u32string_view::npos) {
        game_ = tt::kFireRedLeafGreen;
      } else if (text_.find(U"_em") != std::u32string_view::npos) {
        game_ = tt::kEmerald;
      } else {
        game_ = tt::kNoColourGame;
      }
    }
    return *game_ == tt::kNoColourGame ? nullptr : &tt::Get().colour_codes[*game_];
  }

 private:
  std::u32string_view text_;
  std::optional<tt::ColourGame> game_;
};

// Counting and encoding share one walk; without a buffer it only counts.
class TextWalk {
 public:
  TextWalk(std::u32string_view text, std::span<std::uint8_t> buffer, bool encoding,
           std::vector<TextSpan>* unknown = nullptr)
      : text_(text), sink_(buffer, encoding), colours_(text), unknown_(unknown) {}

  EncodeResult Run() {
    const auto& tables = tt::Get();
    const std::size_t n = text_.size();
    std::size_t i = 0;
    while (i < n && sink_.Ok() && !ended_) {
      const char32_t c = text_[i];
      if (c == U'[') {
        i += Bracket(i);
      } else if (c == U'\\') {
        i += Escape(i);
      } else if (c >= tt::kEncodableLimit) {
        sink_.PutUnencodable(i, c);
        i += 1;
      } else {
        sink_.Put(tables.encode[c]);
        i += 1;
      }
    }
    return sink_.Result();
  }

 private:
  // Handles the backslash at i; returns how many characters it consumed. The end
  // marker ends the walk.
  std::size_t Escape(std::size_t i) {
    const std::size_t n = text_.size();
    switch (i + 1 < n ? AsciiLower(text_[i + 1]) : 0) {
      case U'c':
        return Put(0xFC, 2);
      case U'l':
        return Put(0xFA, 2);
      case U'n':
        return Put(0xFE, 2);
      case U'p':
        return Put(0xFB, 2);
      case U'v':
        return Put(0xFD, 2);
      case U'x':
        sink_.PutEnd();
        ended_ = true;
        return 2;
      case U'h':
        if (i + 3 < n) {
          const int high = codec_support::HexDigitValue(text_[i + 2]);
          const int low = codec_support::HexDigitValue(text_[i + 3]);
          if (high >= 0 && low >= 0) return Put(static_cast<std::uint8_t>(high << 4 | low), 4);
        }
        break;
    }
    // A lone backslash is a space; what follows is read on its own.
    return Put(0x00, 1);
  }

  std::size_t Put(std::uint8_t byte, std::size_t consumed) {
    sink_.Put(byte);
    return consumed;
  }

  // Handles the "[" at i; returns how many characters it consumed.
  std::size_t Bracket(std::size_t i) {
    const auto& tables = tt::Get();
    if (const std::size_t length = BracketName(i)) return length;
    for (std::size_t inner : {2, 1}) {
      const std::size_t close = i + inner + 1;
      if (close < text_.size() && text_[close] == U']') {
        auto code = tables.bracket_codes.find(std::u32string(text_.substr(i + 1, inner)));
        if (code != tables.bracket_codes.end()) {
          return Put(code->second, inner + 2);
        }
      }
    }
    if (unknown_ != nullptr) NoteUnknown(i);
    return Put(0x00, 1);
  }

  // A bracket name (buffer, text control or colour) at i, matched without regard
  // to case: writes its bytes and returns its length, or returns 0.
  std::size_t BracketName(std::size_t i) {
    std::string key;
    std::size_t close = i + 1;
    for (; close < text_.size() && close - i < kLongestName; ++close) {
      const char32_t c = text_[close];
      if (c == U']') break;
      if (c >= 0x80 || c == U'[' || c == U'\\') return 0;
      key.push_back(static_cast<char>(AsciiLower(c)));
    }
    if (close >= text_.size() || text_[close] != U']' || key.empty()) return 0;
    const auto& tables = tt::Get();
    if (auto name = tables.bracket_names.find(key); name != tables.bracket_names.end()) {
      for (std::uint8_t byte : name->second) sink_.Put(byte);
      return close - i + 1;
    }
    if (const auto* codes = colours_.Codes()) {
      if (auto colour = codes->find(key); colour != codes->end()) {
        for (std::uint8_t byte : {std::uint8_t{0xFC}, std::uint8_t{0x01}, colour->second}) {
          sink_.Put(byte);
        }
        return close - i + 1;
      }
    }
    return 0;
  }

  // A "[" that opens a word in brackets, as a mistyped code would: a "]" follows
  // within a code's length, with no "[", "\\" or space before it.
  void NoteUnknown(std::size_t i) {
    for (std::size_t close = i + 1; close < text_.size() && close - i < 2 * kLongestName; ++close) {
      const char32_t c = text_[close];
      if (c == U'[' || c == U'\\' || c == U' ') return;
      if (c == U']') {
        if (close > i + 1) unknown_->push_back({i, close - i + 1});
        return;
      }
    }
  }

  std::u32string_view text_;
  codec_support::ByteSink sink_;
  ColourChoice colours_;
  std::vector<TextSpan>* unknown_;
  bool ended_ = false;
};

}  // namespace

std::u32string DecodeText(std::span<const std::uint8_t> bytes, bool japanese,
                          std::string_view game_code) {
  const auto& tables = tt::Get();
  const auto& table = japanese ? tables.japanese : tables.western;
  // Colour sequences of a Japanese text stay as decoded.
  const tt::ColourGame colour_game =
      japanese ? tt::kNoColourGame : tt::ColourGameForCode(game_code);
  const std::size_t limit =
      static_cast<std::size_t>(std::find(bytes.begin(), bytes.end(), 0xFF) - bytes.begin());

  std::u32string out;
  out.reserve(limit + limit / 2);
  std::size_t i = 0;
  while (i < limit) {
    const std::uint8_t byte = bytes[i];
    if (!TakesArgument(byte) || i + 1 >= limit) {
      out += table[byte];
      ++i;
      continue;
    }
    const std::uint8_t argument = bytes[i + 1];
    const bool has_third = i + 2 < limit;
    const std::uint8_t third = has_third ? bytes[i + 2] : 0;
    std::u32string_view name;
    std::size_t consumed = 2;
    if (byte == 0xFD) {
      name = tt::BufferName(argument);
    } else if (byte == 0xFC) {
      if (argument == 0x06 && has_third && third == 0x00) {
        name = U"[small]", consumed = 3;
      } else if (argument == 0x15) {
        name = U"[jap]";
      } else if (argument == 0x16) {
        name = U"[west]";
      } else if (argument == 0x01 && has_third) {
        name = tt::MainColourName(colour_game, third), consumed = 3;
      }
    }
    if (!name.empty()) {
      out += name;
      i += consumed;
      continue;
    }
    out += table[byte];
    AppendHexArgument(out, argument);
    i += 2;
  }
  return out;
}

std::size_t CountText(std::u32string_view text) {
  return TextWalk(text, {}, false).Run().written;
}

EncodeResult EncodeText(std::u32string_view text, std::span<std::uint8_t> buffer) {
  return TextWalk(text, buffer, true).Run();
}

std::vector<TextSpan> UnknownBracketCodes(std::u32string_view text) {
  std::vector<TextSpan> unknown;
  if (text.find(U'[') != std::u32string_view::npos) TextWalk(text, {}, false, &unknown).Run();
  return unknown;
}

std::u32string UpperCaseText(std::u32string_view text) {
  std::u32string out(text);
  for (char32_t& c : out) {
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
      c -= 0x20;
    } else if (c == 0xFF) {
      c = 0x178;  // ÿ -> Ÿ
    } else if (c == 0x153 || c == 0x161 || c == 0x17E) {
      c -= 1;  // œ, š, ž
    }
  }
  return out;
}

}  // namespace korvex
