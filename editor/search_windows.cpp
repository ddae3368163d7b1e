/*
 * Opens the find and goto windows from their menu actions and points them at the active document.
 * Each window is created on first use and then kept, so its document is set again at every opening
 * and, through Follow, at every switch.
 */
#include "editor/search_windows.h"

#include <QAction>

#include "editor/code_edit.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/frm_main.h"
#include "editor/menu_names.h"
#include "editor/status_panels.h"
#include "tools/find_replace/frm_find.h"
#include "tools/goto_line/frm_goto.h"

namespace korvex {

SearchWindows::SearchWindows(FrmMain* main) : QObject(main), main_(main) {
  connect(main->Action(menu::kFindReplace), &QAction::triggered, this, &SearchWindows::OpenFind);
  connect(main->Action(menu::kGoto), &QAction::triggered, this, &SearchWindows::OpenGoto);
}

void SearchWindows::OpenFind() {
  FrmIvrelIDE* doc = main_->ActiveDocument();
  // Find needs a document with text in it; Goto below opens on an empty one too.
  if (!doc || doc->Model()->IsEmpty()) return;
  if (!frm_find_) {
    frm_find_ = new FrmFind(main_);
    connect(frm_find_, &FrmFind::Searched, this, [this] {
      // Asks for the active document anew, because the window outlives the one it was first opened
      // on.
      if (FrmIvrelIDE* active = main_->ActiveDocument())
        main_->Status()->SetCaretStatus(active->GetCount());
    });
  }
  frm_find_->SetDocument(doc->Model(), doc->txtCode());
  frm_find_->Open();
}

void SearchWindows::OpenGoto() {
  FrmIvrelIDE* doc = main_->ActiveDocument();
  if (!doc) return;
  if (!frm_goto_) {
    frm_goto_ = new FrmGoto(main_);
    connect(frm_goto_, &FrmGoto::CaretMoved, this, [this] {
      FrmIvrelIDE* active = main_->ActiveDocument();
      main_->Status()->SetCaretStatus(active->GetCount());
      active->txtCode()->setFocus();
    });
  }
  frm_goto_->SetDocument(doc->Model(), doc->txtCode());
  frm_goto_->Open();
}

void SearchWindows::Follow(FrmIvrelIDE* doc) {
  if (!doc) return;
  // A window not created yet can be skipped: opening it sets the document.
  if (frm_find_) frm_find_->SetDocument(doc->Model(), doc->txtCode());
  if (frm_goto_) frm_goto_->SetDocument(doc->Model(), doc->txtCode());
}

}  // namespace korvex
