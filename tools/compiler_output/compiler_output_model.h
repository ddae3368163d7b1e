#pragma once

#include <QString>
#include <QStringList>

#include "compiler/compiler.h"

// What the Compiler Output window shows after a compile: the log, the labels
// and offsets of the placed dynamic blocks (two lists kept row by row in step)
// and which of its two heights the window takes. No widgets here.
namespace korvex {

class CompilerOutputModel {
 public:
  // Window heights in twips: the top part only, or with the offsets panel.
  static constexpr int kCollapsedHeightTwips = 4515;
  static constexpr int kExpandedHeightTwips = 6240;

  struct CompileContext {
    bool batch = false;
    bool debug = false;
    bool log_enabled = true;  // off: the NoLog setting is set
    QString script_path;      // batch: names the heading row
  };

  // What the caller does after TakeResult.
  enum class Outcome {
    kNothing,    // log off and nothing for the clipboard, or a failed compile
    kClipboard,  // log off: ClipboardText() goes to the clipboard
    kShow,       // show the window
  };

  // Takes the result of a compile. A failed compile changes nothing.
  Outcome TakeResult(const CompileResult& result, const CompileContext& context);
  // Before a batch with the log on: the lists start empty.
  void ClearLists();

  // Log box text, lines separated by CR LF.
  const QString& LogText() const { return log_; }
  bool HasText() const { return !log_.isEmpty(); }
  void ClearLog() { log_.clear(); }
  // Clear and Save... are enabled only while the log box holds text.
  bool CanClear() const { return HasText(); }
  bool CanSave() const { return HasText(); }

  const QStringList& Labels() const { return labels_; }
  const QStringList& Offsets() const { return offsets_; }
  int SelectedRow() const { return selected_; }
  void SelectRow(int row);
  // Copy is enabled only on a row whose offset is a hexadecimal number (not on
  // the blank offset of a batch heading).
  bool CopyEnabled() const;
  QString SelectedOffset() const;

  bool Expanded() const { return expanded_; }
  const QString& ClipboardText() const { return clipboard_; }

  // Writes the log box's text and a line break in Windows-1252, replacing the
  // file atomically. False when nothing could be written.
  bool SaveLog(const QString& path) const;

 private:
  QString log_;
  QStringList labels_;
  QStringList offsets_;
  int selected_ = -1;
  bool expanded_ = false;
  QString clipboard_;
};

// Windows-1252 bytes of the libraries as text, and back.
QString FromCp1252(const std::string& bytes);

}  // namespace korvex
