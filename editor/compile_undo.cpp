/*
 * Steps the compile history of the active document's ROM back or forward from two menu items.
 * Opening the Edit menu runs Refresh, which loads the history to enable the items; choosing one
 * runs Step, which loads it again, asks, and leaves the change to undo_history. The history is not
 * kept between calls, so both work from what is stored at that moment. Its entries split at
 * applied: those before it can be undone, those from it on can be redone.
 */
#include "editor/compile_undo.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "core/undo_history.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/frm_main.h"
#include "editor/menu_names.h"
#include "ui_common/file_kind.h"
#include "ui_common/message_box.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

// The ROM of the active document's current slot, or "" for a script.
std::string ActiveRom(FrmMain* main) {
  FrmIvrelIDE* doc = main->ActiveDocument();
  if (!doc || !doc->Model()->CurrentSlotIsRom() || doc->Model()->LoadedFile().isEmpty()) return {};
  return LocalPath(doc->Model()->LoadedFile());
}

QString ScriptName(const rom_journal::Journal& entry) {
  return QFileInfo(QString::fromStdString(entry.script)).fileName();
}

}  // namespace

CompileUndo::CompileUndo(FrmMain* main) : QObject(main), main_(main) {
  connect(main->Action(menu::kUndoLastCompile), &QAction::triggered, this, [this] { Step(true); });
  connect(main->Action(menu::kRedoLastCompile), &QAction::triggered, this, [this] { Step(false); });
  connect(main->Menu(menu::kEdit), &QMenu::aboutToShow, this, &CompileUndo::Refresh);
}

void CompileUndo::Refresh() {
  const std::string rom = ActiveRom(main_);
  const undo_history::History history =
      rom.empty() ? undo_history::History{} : undo_history::Load(rom);
  main_->Action(menu::kUndoLastCompile)->setEnabled(history.applied > 0);
  main_->Action(menu::kRedoLastCompile)->setEnabled(history.applied < history.entries.size());
}

void CompileUndo::Step(bool undo) {
  const std::string rom = ActiveRom(main_);
  if (rom.empty()) return;
  const undo_history::History history = undo_history::Load(rom);
  if (undo ? history.applied == 0 : history.applied >= history.entries.size()) return;
  // With three entries and applied at 2, undo takes entries[1] and redo entries[2]. The check
  // above keeps both indexes in range.
  const rom_journal::Journal& entry = history.entries[undo ? history.applied - 1 : history.applied];
  const QString question =
      Txt(undo ? txt::kUndoCompileQuestion : txt::kRedoCompileQuestion)
          .arg(ScriptName(entry), QString::fromStdString(undo_history::FormatTime(entry.time)),
               QString::number(entry.ByteCount()));
  if (ShowMessage(main_, question, MsgIcon::kQuestion, MsgButtons::kYesNo) != MsgAnswer::kYes)
    return;

  const undo_history::StepResult result = undo ? undo_history::Undo(rom) : undo_history::Redo(rom);
  // Shown whatever the outcome, so a step that fails can bring both a notice and a message.
  if (!result.notice.empty())
    ShowMessage(main_, QString::fromStdString(result.notice), MsgIcon::kInformation);
  if (result.outcome == undo_history::Outcome::kDone) {
    // The Hex Viewer watches the file and the live check reads it afresh, so
    // both show the restored bytes without being told.
    emit main_->ActiveDocument()->StatusMessage(
        Txt(undo ? txt::kCompileUndone : txt::kCompileRedone).arg(ScriptName(result.entry)));
  } else if (!result.message.empty()) {
    ShowMessage(main_, QString::fromStdString(result.message), MsgIcon::kWarning);
  }
  // The step may have moved applied, and the menu asks again only at its next opening.
  Refresh();
}

}  // namespace korvex
