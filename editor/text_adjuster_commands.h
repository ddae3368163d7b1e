#pragma once

#include <QObject>
#include <QPointer>

// The Text Adjuster from the main window: Tools > Text Adjuster (Ctrl+T), a
// document's Ctrl+Shift+A, and Insert into the active document.
namespace korvex {

class DocumentAccess;
class FrmMain;
class FrmTextAdjuster;

class TextAdjusterCommands : public QObject {
  Q_OBJECT
 public:
  explicit TextAdjusterCommands(FrmMain* main);

  void Open();
  // Ctrl+Shift+A: a string line under the caret goes into the Text Adjuster,
  // and the line is selected so that Insert replaces it.
  void LoadFromDocument(DocumentAccess doc);
  FrmTextAdjuster* Window() const;

 private:
  FrmTextAdjuster* ShownWindow();
  void InsertIntoActiveDocument(const QString& text);
  void RefreshInsertTarget();

  FrmMain* main_;
  QPointer<FrmTextAdjuster> frm_;
};

}  // namespace korvex
