/*
 * Ties the main window to a single Text Adjuster window. The menu action and a document's string
 * line both reach it through ShownWindow, which makes or reuses it. Text comes back through
 * InsertRequested and replaces the selection in whichever document is active by then.
 */
#include "editor/text_adjuster_commands.h"

#include <QAction>
#include <QTabBar>
#include <QTextBlock>

#include "core/text_adjuster.h"
#include "editor/code_edit.h"
#include "editor/document_commands.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/frm_main.h"
#include "editor/menu_names.h"
#include "editor/tab_strip.h"
#include "tools/text_adjuster/frm_text_adjuster.h"

namespace korvex {

TextAdjusterCommands::TextAdjusterCommands(FrmMain* main) : QObject(main), main_(main) {
  connect(main->Action(menu::kTextAdjuster), &QAction::triggered, this,
          &TextAdjusterCommands::Open);
  connect(main->Tabs()->Tabs(), &QTabBar::currentChanged, this,
          &TextAdjusterCommands::RefreshInsertTarget);
  main->DocCommands()->SetTextAdjusterLoader(
      [this](DocumentAccess doc) { LoadFromDocument(std::move(doc)); });
}

FrmTextAdjuster* TextAdjusterCommands::Window() const {
  return frm_;
}

// The window lives from opening to closing: a closed one starts afresh.
FrmTextAdjuster* TextAdjusterCommands::ShownWindow() {
  if (frm_ && !frm_->isVisible()) {
    // deleteLater frees the window only once the event loop runs, so frm_ is cleared here;
    // otherwise the next test would still find the closed window.
    frm_->deleteLater();
    frm_ = nullptr;
  }
  if (!frm_) {
    frm_ = new FrmTextAdjuster(main_->SettingsFile().Path(), main_);
    connect(frm_, &FrmTextAdjuster::InsertRequested, this,
            &TextAdjusterCommands::InsertIntoActiveDocument);
  }
  // Needed on each showing: a new window has missed the earlier tab changes.
  RefreshInsertTarget();
  frm_->show();
  frm_->raise();
  frm_->activateWindow();
  return frm_;
}

void TextAdjusterCommands::Open() {
  ShownWindow();
}

void TextAdjusterCommands::LoadFromDocument(DocumentAccess doc) {
  const QString line = doc.CaretLineText();
  const auto text = AdjusterTextFromStringLine(line.toStdU32String());
  if (!text) return;
  // The length is in the QString's UTF-16 units, not those of the UTF-32 copy, where a character
  // beyond U+FFFF counts one instead of two.
  doc.Select(doc.LineStart(doc.CaretLine()), line.size());
  ShownWindow()->LoadText(QString::fromStdU32String(*text));
}

void TextAdjusterCommands::InsertIntoActiveDocument(const QString& text) {
  FrmIvrelIDE* doc = main_->ActiveDocument();
  // The insert target only says that a document exists, so read-only is tested here.
  if (!doc || doc->txtCode()->isReadOnly()) return;
  doc->Access().ReplaceSelection(text);
  // Typing goes on in the script, not in the read-only output box.
  main_->activateWindow();
  doc->txtCode()->setFocus(Qt::OtherFocusReason);
}

void TextAdjusterCommands::RefreshInsertTarget() {
  if (frm_) frm_->SetInsertTarget(main_->ActiveDocument() != nullptr);
}

}  // namespace korvex
