#pragma once

#include <QString>
#include <QWidget>

#include "tools/common/document_access.h"
#include "ui_common/offset_field.h"
#include "ui_common/script_document.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTextDocument;

// frmIvrelIDE: one script document, one tab of the main window: the view of a
// ScriptDocument. It shows the text in txtCode and the slots in the toolbar's
// file list, reports the caret, and shows the messages of loading and saving.
namespace korvex {

class CodeEdit;
class DocumentToolbar;
class IvrelHighlighter;
class QuickInfoBox;
class TextFeeder;

class FrmIvrelIDE : public QWidget {
  Q_OBJECT
 public:
  explicit FrmIvrelIDE(QWidget* parent = nullptr);
  ~FrmIvrelIDE() override;

  // What the document knows and decides, its text included; the view shows it.
  ScriptDocument* Model() const { return model_; }

  // The model with the caret and selection of this view: what a command needs.
  DocumentAccess Access() const;

  CodeEdit* txtCode() const { return txt_code_; }
  // The parameter box over the text (picQuickInfo).
  QuickInfoBox* picQuickInfo() const { return pic_quick_info_; }
  DocumentToolbar* Toolbar() const { return toolbar_; }
  QComboBox* cboFile() const;
  OffsetField* txtOffset() const;

  bool HasFocus() const { return has_focus_; }
  int ActualLine() const { return actual_line_; }
  int ActualColumn() const { return actual_column_; }

  bool LoadFile();
  // A large file's lines still go into the box between events (the model has
  // them all); FinishLoading puts the rest in now.
  bool TextStillLoading() const;
  void FinishLoading();
  // Writes the text to a script file: to the current one when same_file is
  // true and it may be written, else to a file the user names. Returns true
  // when written; the document is then clean.
  bool Save(bool same_file);
  // Before the text is replaced or dropped: a dirty document asks whether to
  // save it first. Yes saves through Save As, No goes on; returns false when
  // the caller must stop (Cancel, or a save that wrote nothing).
  bool OfferToSave();
  void Undo();
  void Redo();
  void UpdateStack();
  QString GetCount();
  void SetCaretPos(int line, int column);
  void NewTabTemplate();
  // Replaces the whole text as a clean document with a fresh history (the
  // decompiler's output).
  void ReplaceText(const QString& text);
  // Colours and font of the text box.
  void ApplyFormat(const QColor& background, const QColor& foreground, const QFont& font);

  // The folder "new.ivt" is read from (the program folder).
  static void SetTemplateFolder(const QString& folder);

 signals:
  void StatusMessage(const QString& text);  // status panel 1
  void CaretStatus(const QString& text);    // status panel 2
  void DirtyMarker(bool on);                // status panel 4
  void StateChanged();                      // menu items and buttons to refresh
  void CaptionChanged(const QString& caption);
  void FileLoaded(const QString& path);
  void SaveAsChosen(const QString& old_path, const QString& new_path);
  void CommandLineCleared();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnTextChanged();
  CaretPos Caret();
  void TakeClickState();
  void ShowCaretStatus();
  void ApplyStep(const UndoHistory::Step& step);
  void OnFileDropped(const QString& path);
  void AppendLoaded(qsizetype chars);
  void CaretToStart();
  void ShowLoadTime(qint64 ms);
  void ShowSlots();
  QString AskSaveAsPath();

  ScriptDocument* model_ = nullptr;
  CodeEdit* txt_code_ = nullptr;
  DocumentToolbar* toolbar_ = nullptr;
  IvrelHighlighter* highlighter_ = nullptr;
  QuickInfoBox* pic_quick_info_ = nullptr;
  TextFeeder* feeder_ = nullptr;

  bool has_focus_ = false;
  int actual_line_ = 0;
  int actual_column_ = 0;
};

}  // namespace korvex
