/*
 * Builds benchmark input as one string: a fixed header, then numbered blocks until a running line
 * count reaches the request. Each block holds a script, the branch it may jump to and the text
 * both show, with the block number keeping their labels unique. Equal arguments give equal
 * scripts.
 */
#pragma once

#include <string>

// A generated script of about `lines` lines that uses every kind of statement a
// real script holds: the four standard headers, defines, native commands, macro
// words, text lines and dynamic blocks.
inline std::string GenerateScript(int lines) {
  std::string script =
      "#include stditems.ivh stdpoke.ivh stdattacks.ivh\n#dynamic 0x800000\n"
      "' Generated for the benchmarks.\n";
  // The decimal digits of 200 + i are written after 0x, so i = 10 defines 0x210, not 0xD2.
  for (int i = 0; i < 100; ++i) {
    script += "#define BENCH_FLAG_" + std::to_string(i) + " 0x" + std::to_string(200 + i) + "\n";
  }
  // Three opening lines plus 100 defines. A request for 103 or fewer gets the header alone; 10000
  // gets 495 blocks.
  int written = 103;
  for (int block = 0; written < lines; ++block) {
    const std::string n = std::to_string(block);
    // Only 100 flags are defined, so block 100 uses BENCH_FLAG_0 again.
    const std::string flag = "BENCH_FLAG_" + std::to_string(block % 100);
    script += "#org @script" + n +
              "\n"
              "lock\n"
              "faceplayer\n"
              "checkflag " +
              flag +
              "\n"
              "if 0x1 goto @done" +
              n +
              "\n"
              "msgbox @text" +
              n +
              " MSG_NORMAL ; greet\n"
              "giveitem ITEM_POTION 0x1 MSG_OBTAIN\n"
              "setvar 0x8000 PKMN_PIKACHU\n"
              "setvar 0x8001 ATK_THUNDER_SHOCK\n"
              "wildbattle PKMN_PIKACHU 0x5 ITEM_NONE\n"
              "setflag " +
              flag +
              "\n"
              "release\n"
              "end\n"
              "\n"
              "#org @done" +
              n +
              "\n"
              "msgbox @text" +
              n +
              " MSG_NORMAL\n"
              "release\n"
              "end\n"
              "\n"
              "#org @text" +
              n +
              "\n"
              "= Hello, trainer number " +
              n + "!\\nTake this, it's yours.\n";
    written += 20;
  }
  return script;
}
