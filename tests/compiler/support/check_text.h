#pragma once

#include <string>

#include "compiler/check.h"

namespace korvex::testing {

// A check of script text against a blank image of the game ("" for FireRed),
// with the standard headers of the source tree.
inline CheckResult CheckText(const std::string& script, const std::string& game = {}) {
  CheckRequest request;
  request.script_text = script;
  request.game = game;
  request.program_folder = KORVEX_SOURCE_DIR "/resources";
  return Check(request);
}

}  // namespace korvex::testing
