#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QMainWindow;

// Live checking across the main window: each document gets its checker, its
// underlines and its completion; the Problems panel follows the active
// document; the "Live Checking" option switches all of it on and off.
namespace korvex {

class CodeAssist;
class DocumentCommandHost;
class FrmIvrelIDE;
class LiveChecker;
class ProblemMarks;
class ProblemsPanel;

class LiveChecking : public QObject {
  Q_OBJECT
 public:
  // `host` tells the program folder the compile reads its headers from.
  LiveChecking(QMainWindow* main, const DocumentCommandHost* host, bool enabled);

  // A new document.
  void Attach(FrmIvrelIDE* doc);
  // The document now in front: the panel shows its problems.
  void Follow(FrmIvrelIDE* doc);
  // Off clears every document's underlines and the panel; on checks them all.
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }

  ProblemsPanel* Panel() const { return panel_; }
  LiveChecker* CheckerOf(FrmIvrelIDE* doc) const;
  ProblemMarks* MarksOf(FrmIvrelIDE* doc) const;
  CodeAssist* AssistOf(FrmIvrelIDE* doc) const;

 private:
  struct Parts {
    LiveChecker* checker = nullptr;
    ProblemMarks* marks = nullptr;
    CodeAssist* assist = nullptr;
  };
  void ShowResults(FrmIvrelIDE* doc);
  void JumpTo(int row);

  const DocumentCommandHost* host_;
  bool enabled_;
  ProblemsPanel* panel_ = nullptr;
  QHash<FrmIvrelIDE*, Parts> parts_;
  QPointer<FrmIvrelIDE> followed_;
};

}  // namespace korvex
