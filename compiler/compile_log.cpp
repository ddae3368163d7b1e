/*
 * Builds the opening text of a log and appends its closing lines to the same string; the header
 * ends without a line break, because whatever is added later puts its break in front.
 */
#include "compiler/compile_log.h"

#include <cstdio>

#include "core/version.h"

namespace korvex::compiler {

std::string LogHeader(const std::string& rom_shown, std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "%m-%d-%Y %H:%M:%S", &local);
  std::string log = std::string("Korvex v") + kVersion + "\r\n";
  log += kRuler;
  log += "\r\n";
  log += stamp;
  log += "\r\n";
  log += kRuler;
  log += "\r\nOpening output: " + rom_shown + "...\r\nProcessing input script...";
  return log;
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

void FinishLog(std::string& log, const std::vector<DynamicBlock>* blocks, double seconds) {
  auto line = [&log](std::string_view text) {
    log += "\r\n";
    log += text;
  };
  // Null and an empty list both drop the whole section with its ruler; the compile passes null
  // when the log is disabled.
  if (blocks != nullptr && !blocks->empty()) {
    line(kRuler);
    for (std::size_t i = 0; i < blocks->size(); ++i) {
      // Blocks are numbered from 1, so the first is DYNAMIC_OFFSET 1.
      line("DYNAMIC_OFFSET " + std::to_string(i + 1));
      line(" > sLabel = " + (*blocks)[i].label);
      line(" > lOffset = 0x" + Hex((*blocks)[i].offset));
    }
  }
  line(kRuler);
  line("Cleaning up...");
  line("Closing output...");
  line("Finished processing input in " + Seconds(seconds) + " seconds.");
}

}  // namespace korvex::compiler
