#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "compiler/compile_context.h"
#include "core/command_database.h"

// The number reader: decimal with an optional sign, or hexadecimal after "0x" (as
// written) or "&H" (the second pass's rewrite of "0x"), checked against the range
// of a parameter type.
namespace korvex::compiler {

// The value of text as a byte, word or dword: the bit pattern to store. Fails
// with error 6 when out of range and error 13 (with its marker) when not a
// number. Pointers go through ReadPointer.
std::uint32_t ReadValue(std::string_view text, ParamType type);

// A pointer parameter: "@label" is looked up in the label table; anything else is
// read as a dword and formed into a ROM pointer with the context's banking rule.
std::uint32_t ReadPointer(const CompileContext& context, std::string_view text);

// Reads any of the four types.
std::uint32_t ReadTyped(const CompileContext& context, std::string_view text, ParamType type);

// Offsets and amounts of directives read in the first pass: the same syntax as a
// dword, without markers; returns the unsigned value (0 to 0xFFFFFFFF); negative
// decimals fail with error 63, as they lie outside every ROM.
std::uint32_t ReadOffset(std::string_view text);

// The file offset an "#org" or "#seek" directive names (a ROM pointer counting
// as its offset); none for another directive, or for an operand that is a label
// or a define, as a dynamic block has no offset until it is compiled.
std::optional<std::uint32_t> PlacedOffset(std::string_view directive, std::string_view operand);

}  // namespace korvex::compiler
