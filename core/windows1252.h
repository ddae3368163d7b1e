#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Script files are Windows-1252. All 256 byte values map reversibly to code points:
// the five bytes the code page leaves undefined map to the matching C1 controls.
namespace korvex {

char32_t Cp1252ToCodePoint(std::uint8_t byte);
// The byte for a code point, or nullopt when Windows-1252 cannot represent it.
std::optional<std::uint8_t> CodePointToCp1252(char32_t code_point);

std::u32string DecodeWindows1252(std::string_view bytes);
// nullopt when any character cannot be represented; *bad_index tells which.
std::optional<std::string> EncodeWindows1252(std::u32string_view text,
                                             std::size_t* bad_index = nullptr);

// UTF-8 at the edges (korvex-cli prints and reads UTF-8). Invalid sequences
// decode as U+FFFD.
std::string ToUtf8(std::u32string_view text);
std::u32string FromUtf8(std::string_view text);
// True when the text is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view text);

}  // namespace korvex
