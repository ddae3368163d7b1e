#pragma once

#include <QObject>
#include <functional>

class QTimer;

// The main window's auto-save timer: every period it saves the active document
// when that is a dirty script file. Other documents are left alone.
namespace korvex {

class FrmIvrelIDE;

class AutoSaveTimer : public QObject {
  Q_OBJECT
 public:
  using DocumentGetter = std::function<FrmIvrelIDE*()>;

  AutoSaveTimer(DocumentGetter active_document, QObject* parent = nullptr);

  // Runs with a period of `seconds` when on, else stops.
  void Apply(bool on, int seconds);
  bool IsRunning() const;
  int IntervalSeconds() const;

  // One tick: true when the document was written.
  static bool SaveIfDue(FrmIvrelIDE* doc);

 signals:
  void Saved(korvex::FrmIvrelIDE* doc);

 private:
  void OnTick();

  DocumentGetter active_document_;
  QTimer* tmr_auto_save_ = nullptr;
  bool saving_ = false;
};

}  // namespace korvex
