#pragma once

#include <cstdint>
#include <string>

namespace korvex {

// The name of a movement-list step for the comment after its "#raw" line. A step
// without a name in its game's table is "mov" and the byte in hexadecimal ("mov45").
std::string MovementName(std::uint8_t step, bool fire_red_family);

}  // namespace korvex
