#include "editor/rom_tool_windows.h"

#include <QLineEdit>

#include "editor/document_commands.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/frm_main.h"

namespace korvex {

RomToolWindows::RomToolWindows(FrmMain* main) : QObject(main), main_(main) {}

namespace {

QString ActiveFileOf(const FrmMain* main) {
  const FrmIvrelIDE* doc = main->ActiveDocument();
  return doc ? doc->LoadedFile() : QString();
}

}  // namespace

QString RomToolWindows::ActiveFile() const {
  return ActiveFileOf(main_);
}

FrmHexViewer* RomToolWindows::EnsureHexViewer() {
  if (!hex_viewer_) {
    hex_viewer_ = new FrmHexViewer(
        main_->SettingsFile().Path(), [this] { return ActiveFile(); }, main_);
  }
  return hex_viewer_;
}

FrmRomResizer* RomToolWindows::EnsureRomResizer() {
  if (!rom_resizer_) {
    rom_resizer_ = new FrmRomResizer([main = main_] { return ActiveFileOf(main); }, main_);
    // The document's offset box limit, Decompile Options and the Hex Viewer
    // follow the new length.
    connect(rom_resizer_, &FrmRomResizer::Resized, this, [this] {
      if (FrmIvrelIDE* doc = main_->ActiveDocument()) main_->DocCommands()->RomResized(doc);
      if (hex_viewer_ && hex_viewer_->isVisible()) hex_viewer_->DocumentActivated(ActiveFile());
    });
  }
  return rom_resizer_;
}

void RomToolWindows::ShowHexViewer() {
  const FrmIvrelIDE* doc = main_->ActiveDocument();
  if (!doc || !doc->CurrentSlotIsRom()) return;
  EnsureHexViewer()->Open(doc->txtOffset()->text());
}

void RomToolWindows::ShowHexViewerAt(std::uint32_t offset) {
  EnsureHexViewer()->OpenAt(offset);
}

void RomToolWindows::ShowRomResizer() {
  const FrmIvrelIDE* doc = main_->ActiveDocument();
  if (!doc || !doc->CurrentSlotIsRom()) return;
  EnsureRomResizer()->Open();
}

void RomToolWindows::DocumentActivated() {
  // Both are told: a Resizer left enabled for a script document would offer
  // buttons that cannot act.
  const QString file = ActiveFile();
  if (hex_viewer_ && hex_viewer_->isVisible()) hex_viewer_->DocumentActivated(file);
  if (rom_resizer_ && rom_resizer_->isVisible()) rom_resizer_->DocumentActivated(file);
}

}  // namespace korvex
