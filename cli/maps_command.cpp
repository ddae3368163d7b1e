// korvex-cli maps: every map's events and map scripts from the game's own map
// tables, and "maps set" to point an event at another script.
#include <charconv>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/subcommand_handlers.h"
#include "core/map_tables.h"
#include "core/text_codec.h"

namespace korvex::cli {

namespace {

constexpr std::string_view kUsage =
    "Usage: korvex-cli maps [--format json|tsv] ROM\n"
    "       korvex-cli maps set ROM BANK.MAP KIND INDEX OFFSET\n";

constexpr OptionSpec kOptions[] = {{"format", true}};

// Reads the map tables for both "maps" and "maps set"; context is the name put in front of the
// messages. An empty result means the error is already printed, and the caller only has to return
// 1.
std::optional<maps::MapTables> Tables(const RomImage& rom, std::string_view context, Io& io) {
  auto tables = maps::ReadMapTables(rom);
  if (!tables) {
    io.err << "korvex-cli: " << context << ": no map table found in " << rom.Path() << '\n';
    return std::nullopt;
  }
  // Notes do not make the command fail. They go to the error stream so that the JSON or TSV on the
  // output stream stays parseable.
  for (const std::string& note : tables->notes) {
    io.err << "korvex-cli: " << context << ": note: " << note << '\n';
  }
  return tables;
}

// An event without a script becomes null, which keeps it apart from a script at offset 0. Both
// branches build an ordered_json because the conditional operator needs one common type.
nlohmann::ordered_json Script(const maps::MapEvent& event) {
  return event.script ? nlohmann::ordered_json(*event.script) : nlohmann::ordered_json(nullptr);
}

// Distributes the map's single event list over one array for each kind, keeping the order of the
// list within each. ordered_json prints members in the order they are inserted, so moving a line
// here changes the output.
nlohmann::ordered_json MapJson(const maps::MapEntry& map) {
  using Json = nlohmann::ordered_json;
  // Starting from Json::array() makes a map without, say, signs print [] there; a
  // default-constructed value would print null.
  Json scripts = Json::array(), objects = Json::array(), triggers = Json::array(),
       signs = Json::array(), warps = Json::array();
  for (const maps::MapEvent& e : map.events) {
    switch (e.kind) {
      case maps::EventKind::kMapScript:
        // Only some map scripts depend on a variable. For those, var and value must be set
        // together, as value is read on the strength of var alone; the others are written without
        // the two members.
        if (e.var) {
          scripts.push_back(
              {{"type", e.type}, {"var", *e.var}, {"value", *e.value}, {"script", Script(e)}});
        } else {
          scripts.push_back({{"type", e.type}, {"script", Script(e)}});
        }
        break;
      case maps::EventKind::kObject:
        objects.push_back({{"index", e.index},
                           {"x", e.x},
                           {"y", e.y},
                           {"script", Script(e)},
                           {"local_id", e.local_id},
                           {"graphics", e.graphics},
                           {"kind", e.type}});
        break;
      // A trigger must have both var and value, since they are dereferenced here without a test.
      case maps::EventKind::kTrigger:
        triggers.push_back({{"index", e.index},
                            {"x", e.x},
                            {"y", e.y},
                            {"var", *e.var},
                            {"value", *e.value},
                            {"script", Script(e)}});
        break;
      case maps::EventKind::kSign:
        signs.push_back(
            {{"index", e.index}, {"x", e.x}, {"y", e.y}, {"kind", e.type}, {"script", Script(e)}});
        break;
    }
  }
  for (const maps::Warp& w : map.warps) {
    warps.push_back({{"index", w.index},
                     {"x", w.x},
                     {"y", w.y},
                     {"to_bank", w.bank},
                     {"to_map", w.map},
                     {"to_warp", w.warp}});
  }
  // The members of the published shape first; the rest after them.
  return {{"bank", map.bank},
          {"map", map.map},
          {"map_scripts", scripts},
          {"objects", objects},
          {"triggers", triggers},
          {"signs", signs},
          {"warps", warps},
          {"header", map.header},
          {"region_section", map.region_section},
          {"name", map.name.empty() ? nlohmann::ordered_json(nullptr)
                                    : nlohmann::ordered_json(map.name)}};
}

// One event a line, offsets in hexadecimal; "-" where a column does not apply.
// The map's name comes last, as it may hold spaces.
void WriteTsv(const maps::MapTables& tables, std::ostream& out) {
  // Ten columns. The event rows and the warp rows below must both fill all ten, with "-" as the
  // filler, or the columns of a row shift.
  out << "map\tkind\tindex\tx\ty\ttype\tvar\tvalue\tscript\tname\n";
  for (const maps::MapEntry& map : tables.maps) {
    const std::string place = std::to_string(map.bank) + "." + std::to_string(map.map);
    // The name goes through DisplayMapName here, while MapJson writes map.name unchanged. It is
    // worked out once for each map and repeated on its rows.
    const std::string name = map.name.empty() ? "-" : maps::DisplayMapName(map.name);
    for (const maps::MapEvent& e : map.events) {
      out << place << '\t' << maps::EventKindName(e.kind) << '\t' << e.index << '\t';
      if (e.kind == maps::EventKind::kMapScript) {
        out << "-\t-\t";
      } else {
        out << e.x << '\t' << e.y << '\t';
      }
      // The type column is blanked for triggers, just as MapJson gives them no "kind" or "type"
      // member. For an object or a sign this is the number that the JSON calls "kind".
      out << (e.kind == maps::EventKind::kTrigger ? std::string("-") : std::to_string(e.type))
          << '\t' << (e.var ? HexOffset(*e.var) : "-") << '\t'
          << (e.value ? HexOffset(*e.value) : "-") << '\t'
          << (e.script ? HexOffset(*e.script) : "-") << '\t' << name << '\n';
    }
    // Warps lead to another map and not to a script, so the script column holds the destination:
    // bank 3, map 0, warp 2 gives "to 3.0 warp 2". The int casts make the numbers print as digits
    // even where a field is a character-sized type, which a stream would write as a character.
    for (const maps::Warp& w : map.warps) {
      out << place << "\twarp\t" << w.index << '\t' << w.x << '\t' << w.y << "\t-\t-\t-\tto "
          << int(w.bank) << '.' << int(w.map) << " warp " << int(w.warp) << '\t' << name << '\n';
    }
  }
}

// True only when the whole text is one decimal number that fits T. from_chars skips no blanks and
// takes no plus sign, so " 3" and "+3" fail, and so does "3x", where it stops before the end. A
// minus sign is accepted for signed types, so callers check the range themselves.
template <typename T>
bool ParseDecimal(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Carries out "maps set". The five words are checked completely before the ROM is opened: a
// mistake in them gives status 2, while trouble with the ROM, the map or the event gives 1.
int RunSet(const std::vector<std::string>& words, Io& io) {
  constexpr std::string_view kContext = "maps set";
  if (words.size() != 5) {
    return UsageError(io, kContext,
                      words.size() < 5 ? "ROM, BANK.MAP, KIND, INDEX and OFFSET are needed"
                                       : "takes ROM, BANK.MAP, KIND, INDEX and OFFSET",
                      kUsage);
  }
  const std::string_view place = words[1];
  const auto dot = place.find('.');
  int bank = 0, map = 0, index = 0;
  // The split is at the first dot, so "3.0" gives bank 3 and map 0. "3.0.1" is refused, because
  // the part after the first dot, "0.1", is not a whole decimal number.
  if (dot == std::string_view::npos || !ParseDecimal(place.substr(0, dot), bank) ||
      !ParseDecimal(place.substr(dot + 1), map)) {
    return UsageError(io, kContext, "BANK.MAP must be two decimal numbers, as 3.0", kUsage);
  }
  const auto kind = maps::EventKindByName(words[2]);
  if (!kind) {
    return UsageError(io, kContext, "KIND must be map_script, object, trigger or sign", kUsage);
  }
  if (!ParseDecimal(std::string_view(words[3]), index) || index < 1) {
    return UsageError(io, kContext, "INDEX must be a decimal number from 1", kUsage);
  }
  const auto offset = ParseHexOffset(words[4]);
  if (!offset) {
    return UsageError(io, kContext, "OFFSET must be a hexadecimal number of up to 8 digits",
                      kUsage);
  }

  auto rom = OpenRomArgument(words[0], /*writable=*/true, kContext, io);
  if (!rom) return 1;
  const auto tables = Tables(*rom, kContext, io);
  if (!tables) return 1;
  const maps::MapEntry* entry = maps::FindMap(*tables, bank, map);
  // A missing map leaves entry null and FindEvent uncalled. The message below uses entry to tell a
  // missing map from a map that lacks the event.
  const maps::MapEvent* event = entry ? maps::FindEvent(*entry, *kind, index) : nullptr;
  if (!event) {
    io.err << "korvex-cli: maps set: map " << words[1]
           << (entry ? " has no " + words[2] + " " + words[3] : std::string(" does not exist"))
           << '\n';
    return 1;
  }
  // Must be read before SetEventScript changes the field, or the old pointer in the closing
  // message would be lost.
  const std::uint32_t old_pointer = rom->ReadDword(event->field);
  std::string error;
  // Save runs only when SetEventScript has succeeded, and whichever of the two fails leaves its
  // reason in error.
  if (!maps::SetEventScript(*rom, *event, *offset, &error) || !rom->Save(&error)) {
    io.err << "korvex-cli: maps set: " << error << "; nothing written\n";
    return 1;
  }
  // The field holds a pointer while OFFSET is a file offset, so the offset is converted first to
  // make both sides of the arrow comparable.
  io.out << words[1] << ' ' << words[2] << ' ' << index << ": " << HexOffset(old_pointer) << " -> "
         << HexOffset(OffsetToPointer(*offset)) << '\n';
  return 0;
}

}  // namespace

const std::string_view kMapsHelp =
    "Usage: korvex-cli maps [--format json|tsv] ROM\n"
    "       korvex-cli maps set ROM BANK.MAP KIND INDEX OFFSET\n"
    "\n"
    "Lists every map of ROM from the game's own map tables, which are found by\n"
    "their structure wherever a hack has moved them: each map's map scripts,\n"
    "objects (people), triggers, signs and warps. Damaged entries are skipped\n"
    "and named on standard error. The ROM is only read.\n"
    "\n"
    "  --format tsv   (default) one event a line, offsets in hexadecimal, the\n"
    "                 map's name last (\"-\" where it has none).\n"
    "  --format json  an array of maps: bank, map, map_scripts, objects,\n"
    "                 triggers, signs and warps; a script is its file offset,\n"
    "                 or null where the field holds no script. Then header,\n"
    "                 region_section and name: the name of the map's region\n"
    "                 section as the game stores it, or null where the game's\n"
    "                 name table was not found or does not cover it.\n"
    "\n"
    "\"maps set\" points an event at the script at OFFSET (hexadecimal) and saves\n"
    "the ROM: BANK.MAP as 3.0, KIND map_script, object, trigger or sign, INDEX\n"
    "from 1 in table order (map script table rows count one each). It prints the\n"
    "old and the new pointer.\n"
    "\n"
    "Exit status: 0 success, 1 the ROM cannot be read, holds no map table, has\n"
    "no such event or the offset lies outside it (nothing is written then),\n"
    "2 a usage error.\n";

int RunMaps(const std::vector<std::string>& args, Io& io) {
  // "set" counts only as the first word, and the words after it bypass ParseArgs, so options mean
  // nothing there. A ROM file that is itself named "set" can still be listed as ./set.
  if (!args.empty() && args.front() == "set") {
    return RunSet(std::vector<std::string>(args.begin() + 1, args.end()), io);
  }
  const auto parsed = ParseArgs(args, kOptions, "maps", io);
  // ParseArgs prints what is wrong but not the usage, so that is added here.
  if (!parsed) {
    io.err << kUsage;
    return 2;
  }
  const std::string format = parsed->Has("format") ? parsed->options.at("format") : "tsv";
  if (format != "json" && format != "tsv") {
    return UsageError(io, "maps", "--format must be json or tsv", kUsage);
  }
  if (parsed->positional.size() != 1) {
    return UsageError(io, "maps", parsed->positional.empty() ? "a ROM is needed" : "takes one ROM",
                      kUsage);
  }
  const auto rom = OpenRomArgument(parsed->positional[0], /*writable=*/false, "maps", io);
  if (!rom) return 1;
  const auto tables = Tables(*rom, "maps", io);
  if (!tables) return 1;
  if (format == "json") {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const maps::MapEntry& map : tables->maps) out.push_back(MapJson(map));
    // dump() throws when a string is not valid UTF-8. The whole text is built before anything is
    // written, so such a failure, which RunCli reports with status 1, leaves no half array behind.
    io.out << out.dump() << '\n';
  } else {
    WriteTsv(*tables, io.out);
  }
  // Covers write errors noticed so far; what is still buffered is checked by main after its flush.
  return io.out.good() ? 0 : 1;
}

}  // namespace korvex::cli
