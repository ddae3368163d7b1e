#pragma once

// What the fuzz targets share: a broken property aborts, so libFuzzer keeps the
// input, and a control byte picks one of these game codes.
#include <cstdlib>

namespace korvex::fuzz {

inline constexpr const char* kGames[] = {"", "AXV", "BPR", "BPE"};

inline void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace korvex::fuzz
