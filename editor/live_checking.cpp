/*
 * Joins script documents to their checkers, marks and assistance, and shares one problems panel
 * among them. Edits and slot changes reach a document's checker through signals; its
 * ResultsChanged comes back to ShowResults, which updates that document's marks, and the panel too
 * if the document is the followed one. Activating a panel row moves the caret in the followed
 * document.
 */
#include "editor/live_checking.h"

#include <QMainWindow>

#include "editor/code_assist.h"
#include "editor/code_edit.h"
#include "editor/document_commands.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/live_checker.h"
#include "editor/problem_marks.h"
#include "editor/problems_model.h"
#include "editor/problems_panel.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {
constexpr int kPanelRows = 7;
}  // namespace

LiveChecking::LiveChecking(QMainWindow* main, const DocumentCommandHost* host, bool enabled)
    : QObject(main), host_(host), enabled_(enabled) {
  panel_ = new ProblemsPanel(main);
  main->addDockWidget(Qt::BottomDockWidgetArea, panel_);
  // A few rows high: the script keeps most of the window.
  main->resizeDocks({panel_}, {panel_->fontMetrics().height() * kPanelRows}, Qt::Vertical);
  panel_->setVisible(enabled_);
  connect(panel_, &ProblemsPanel::RowActivated, this, &LiveChecking::JumpTo);
}

void LiveChecking::Attach(FrmIvrelIDE* doc) {
  // Runs at the start of each check, so it takes the text and request of that moment. The checker
  // is a child of `doc`, so the captured pointer lasts as long as the checker's own use of it.
  auto source = [this, doc] {
    CheckInput input;
    input.text = doc->Model()->Text();  // shared with the document, not copied
    input.request = doc->Model()->MakeCheckRequest(host_->ProgramFolderPath());
    input.unstorable_message = Txt(txt::kTextNotStorable);
    return input;
  };
  Parts parts;
  parts.checker = new LiveChecker(doc, std::move(source));
  parts.marks = new ProblemMarks(doc->txtCode());
  parts.assist = new CodeAssist(doc->txtCode(), parts.checker, parts.marks);
  parts.checker->SetEnabled(enabled_);
  parts_.insert(doc, parts);

  LiveChecker* checker = parts.checker;
  connect(doc->txtCode(), &QPlainTextEdit::textChanged, checker, &LiveChecker::TextChanged);
  // Another script path or ROM changes what the headers and the game are.
  connect(doc->Model(), &ScriptDocument::SlotsChanged, checker, &LiveChecker::CheckNow);
  connect(checker, &LiveChecker::ResultsChanged, this, [this, doc] { ShowResults(doc); });
  // By this signal the derived parts of `doc` are gone; it serves only as a key.
  connect(doc, &QObject::destroyed, this, [this, doc] { parts_.remove(doc); });
  // A new checker is already on, so SetEnabled(true) above returned without checking; the first
  // check starts here.
  if (enabled_) checker->CheckNow();
}

LiveChecker* LiveChecking::CheckerOf(FrmIvrelIDE* doc) const {
  return parts_.value(doc).checker;
}

ProblemMarks* LiveChecking::MarksOf(FrmIvrelIDE* doc) const {
  return parts_.value(doc).marks;
}

CodeAssist* LiveChecking::AssistOf(FrmIvrelIDE* doc) const {
  return parts_.value(doc).assist;
}

void LiveChecking::Follow(FrmIvrelIDE* doc) {
  // Set first, since ShowResults fills the panel only for the followed document.
  followed_ = doc;
  ShowResults(doc);
}

void LiveChecking::ShowResults(FrmIvrelIDE* doc) {
  const Parts parts = parts_.value(doc);
  if (!parts.checker) return;
  const LiveChecker& checker = *parts.checker;
  parts.marks->Show(checker.Problems(), checker.ScriptFile());
  if (doc != followed_) return;
  panel_->Model()->SetProblems(checker.Problems(), checker.ScriptFile(), checker.Failure());
}

void LiveChecking::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  panel_->setVisible(on);
  for (auto it = parts_.cbegin(); it != parts_.cend(); ++it) {
    // Turning a checker off can emit ResultsChanged at once and run ShowResults inside this loop,
    // so ShowResults must not add or remove entries of parts_.
    it->checker->SetEnabled(on);
    if (!on) it->marks->Clear();
  }
  if (!on) panel_->Model()->Clear();
}

void LiveChecking::JumpTo(int row) {
  const std::optional<ProblemsModel::Place> place = panel_->Model()->PlaceOf(row);
  if (!place || !followed_) return;
  followed_->SetCaretPos(place->line, place->column);
  followed_->txtCode()->setFocus();
}

}  // namespace korvex
