#include "tools/map_events/map_events_model.h"

#include <vector>

#include "compiler/compile_context.h"
#include "compiler/line_preparation.h"
#include "compiler/number_reader.h"
#include "core/rom_image.h"
#include "ui_common/file_kind.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

int KindText(maps::EventKind kind) {
  switch (kind) {
    case maps::EventKind::kMapScript:
      return txt::kMapScriptWord;
    case maps::EventKind::kObject:
      return txt::kPersonWord;
    case maps::EventKind::kTrigger:
      return txt::kTriggerWord;
    case maps::EventKind::kSign:
      return txt::kSignWord;
  }
  return txt::kPersonWord;
}

QString Hex(std::uint32_t value, int digits) {
  return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(digits, u'0');
}

// The filter as an offset: hexadecimal digits, "0x" optional; a ROM pointer
// stands for its file offset.
std::optional<std::uint32_t> FilterOffset(const QString& filter) {
  QString digits = filter.trimmed();
  if (digits.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) digits = digits.mid(2);
  bool ok = false;
  const std::uint32_t value = digits.toUInt(&ok, 16);
  if (!ok || digits.isEmpty()) return std::nullopt;
  return IsRomPointer(value) ? PointerToOffset(value) : value;
}

}  // namespace

bool MapEventsModel::Load(const QString& rom_path) {
  Clear();
  rom_path_ = rom_path;
  if (rom_path.isEmpty()) return false;
  const std::optional<RomImage> rom =
      RomImage::Open(LocalPath(rom_path), nullptr, /*make_writable=*/false);
  if (!rom) return false;
  tables_ = maps::ReadMapTables(*rom);
  return tables_.has_value();
}

void MapEventsModel::Clear() {
  rom_path_.clear();
  tables_.reset();
}

QString MapEventsModel::BankTitle(int bank) {
  return Txt(txt::kBankWord) + u' ' + QString::number(bank);
}

QString MapEventsModel::MapTitle(const maps::MapEntry& map) {
  if (!map.name.empty()) {
    return Txt(txt::kPlaceOnMap)
        .arg(QString::fromStdString(maps::DisplayMapName(map.name)), QString::number(map.bank),
             QString::number(map.map));
  }
  return BankTitle(map.bank) + QStringLiteral(", ") + Txt(txt::kMapWord) + u' ' +
         QString::number(map.map);
}

QString MapEventsModel::EventLabel(const maps::MapEntry& map, const maps::MapEvent& event) {
  const QString bank = QString::number(map.bank), number = QString::number(map.map);
  // One substitution for all: a name from the ROM may hold "%1".
  if (map.name.empty()) return Txt(txt::kPlaceOnMap).arg(EventTitle(event), bank, number);
  return Txt(txt::kEventOfNamedMap)
      .arg(EventTitle(event), QString::fromStdString(maps::DisplayMapName(map.name)), bank,
           number);
}

QString MapEventsModel::EventTitle(const maps::MapEvent& event) {
  QString title = Txt(KindText(event.kind)) + u' ' + QString::number(event.index);
  if (event.kind == maps::EventKind::kMapScript) {
    title += QStringLiteral(" [") + QString::number(event.type);
    if (event.var && event.value)
      title += QStringLiteral(": ") + Hex(*event.var, 4) + QStringLiteral(" = ") +
               QString::number(*event.value);
    title += u']';
  }
  return title;
}

QString MapEventsModel::PositionText(const maps::MapEvent& event) {
  if (event.kind == maps::EventKind::kMapScript) return {};
  return QStringLiteral("(%1, %2)").arg(event.x).arg(event.y);
}

QString MapEventsModel::ScriptText(const maps::MapEvent& event) {
  return event.script ? Hex(*event.script, 6) : QStringLiteral("-");
}

bool MapEventsModel::MapMatches(const maps::MapEntry& map, const QString& filter) {
  return filter.isEmpty() || MapTitle(map).contains(filter.trimmed(), Qt::CaseInsensitive);
}

bool MapEventsModel::EventMatches(const maps::MapEvent& event, const QString& filter) {
  if (filter.isEmpty() || EventTitle(event).contains(filter.trimmed(), Qt::CaseInsensitive))
    return true;
  const std::optional<std::uint32_t> offset = FilterOffset(filter);
  return offset && event.script == *offset;
}

std::optional<std::uint32_t> MapEventsModel::ScriptTarget(const QString& text) const {
  QString label = text.trimmed().toLower();
  if (!label.startsWith(u'@')) label.prepend(u'@');
  for (const auto& [name, offset] : labels_) {
    if (name.toLower() == label) return offset;
  }
  return FilterOffset(text);
}

QString MapEventsModel::PointerText(std::uint32_t offset) {
  return Hex(OffsetToPointer(offset), 8);
}

std::set<std::uint32_t> OrgOffsetsOf(std::string_view script) {
  std::set<std::uint32_t> offsets;
  const std::vector<std::string> prepared =
      compiler::PrepareLines(compiler::SplitSourceLines(script));
  std::vector<std::string_view> tokens;
  for (const std::string& line : prepared) {
    if (line.empty() || compiler::IsTextLine(line)) continue;
    compiler::SplitTokens(line, tokens);
    if (tokens.size() < 2) continue;
    if (const auto offset = compiler::PlacedOffset(tokens[0], tokens[1])) offsets.insert(*offset);
  }
  return offsets;
}

}  // namespace korvex
