#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <map>
#include <vector>

#include "compiler/compiler.h"
#include "tools/batch_compiler/frm_batch_compiler.h"
#include "tools/hex_viewer/frm_hex_viewer.h"
#include "tools/map_events/frm_map_events.h"
#include "tools/rom_resizer/frm_rom_resizer.h"

// The main window's Hex Viewer, ROM Resizer, Batch Compiler and Map Events: opened from the
// Tools menu (and the Hex Viewer from a document's Ctrl+Shift+H), created on
// first use, and told the active document's file whenever it or its current
// slot changes.
namespace korvex {

class FrmMain;

class RomToolWindows : public QObject {
  Q_OBJECT
 public:
  explicit RomToolWindows(FrmMain* main);

  void ShowHexViewer();
  void ShowHexViewerAt(std::uint32_t offset);
  void ShowRomResizer();
  void ShowBatchCompiler();
  void ShowMapEvents();
  // A compile may have moved the scripts the Map Events list points to.
  // Its labels are what Set Script takes besides offsets.
  void DocumentCompiled(const std::vector<DynamicLabel>& labels);
  // The active document, or its current slot, changed.
  void DocumentActivated();
  // The caret on an "#org 0x..." line of a ROM document: the status bar names
  // the events that point there.
  void CaretMoved();

  FrmHexViewer* HexViewer() const { return hex_viewer_; }
  FrmRomResizer* RomResizer() const { return rom_resizer_; }
  FrmBatchCompiler* BatchCompiler() const { return batch_compiler_; }
  FrmMapEvents* MapEvents() const { return map_events_; }

 private:
  FrmHexViewer* EnsureHexViewer();
  FrmRomResizer* EnsureRomResizer();
  FrmBatchCompiler* EnsureBatchCompiler();
  FrmMapEvents* EnsureMapEvents();
  void TellMapEvents();
  void DecompileEvent(std::uint32_t offset);
  QString ActiveFile() const;

  FrmMain* main_;
  QPointer<FrmHexViewer> hex_viewer_;
  QPointer<FrmRomResizer> rom_resizer_;
  QPointer<FrmBatchCompiler> batch_compiler_;
  QPointer<FrmMapEvents> map_events_;
  std::map<QString, std::uint32_t> compiled_labels_;
  // The map tables of the last ROM asked, kept while its size and time stay.
  MapEventsModel cached_tables_;
  QDateTime cached_time_;
  qint64 cached_size_ = -1;
};

}  // namespace korvex
