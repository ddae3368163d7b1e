#pragma once

#include <QObject>
#include <QString>

#include "ui_common/offset_field.h"

class QAction;
class QComboBox;
class QLineEdit;
class QToolBar;
class QWidget;

// The toolbar of a script document, left to right: "File" with the file list,
// Open..., Save Script, Compile, Debug, Show Log, "Offset" with the "0x" box and
// the offset box, Decompile and Level Script. The rules for its states and for
// the offset box are plain functions, so they can be checked without a display.
namespace korvex {

struct ToolbarInputs {
  bool text_empty = true;
  bool rom_slot = false;
  bool save_wanted = false;  // the document's last change left it to be saved
  bool log_shown = true;     // the log switch (NoLog clear)
  bool offset_usable = false;
  bool level_script = false;
};

struct ToolbarStates {
  bool save = false;
  bool compile = false;
  bool debug = false;
  bool show_log = false;
  bool show_log_pressed = false;
  bool offset_box = false;
  bool decompile = false;
  bool level_script = false;
  bool level_script_pressed = false;
};

ToolbarStates ComputeToolbarStates(const ToolbarInputs& in);

class DocumentToolbar : public QObject {
  Q_OBJECT
 public:
  // Builds the whole bar, its file list and offset box included, as a child
  // widget of `parent` (the document).
  explicit DocumentToolbar(QWidget* parent);

  void Apply(const ToolbarStates& states);

  QToolBar* Bar() const { return bar_; }
  QComboBox* cboFile() const { return cbo_file_; }
  OffsetField* txtOffset() const { return txt_offset_; }

  QAction* actOpen() const { return open_; }
  QAction* actSave() const { return save_; }
  QAction* actCompile() const { return compile_; }
  QAction* actDebug() const { return debug_; }
  QAction* actShowLog() const { return show_log_; }
  QAction* actDecompile() const { return decompile_; }
  QAction* actLevelScript() const { return level_script_; }
  QLineEdit* txtPrefix() const { return txt_prefix_; }

 private:
  void SetCompileTip(bool rom_slot);

  QToolBar* bar_ = nullptr;
  QComboBox* cbo_file_ = nullptr;
  OffsetField* txt_offset_ = nullptr;
  QAction* open_ = nullptr;
  QAction* save_ = nullptr;
  QAction* compile_ = nullptr;
  QAction* debug_ = nullptr;
  QAction* show_log_ = nullptr;
  QAction* decompile_ = nullptr;
  QAction* level_script_ = nullptr;
  QLineEdit* txt_prefix_ = nullptr;
};

}  // namespace korvex
