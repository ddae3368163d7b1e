#pragma once

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;

// frmHelp, the Command Help window: a reference card for the script commands
// and the macro commands, picked from a list or typed with completion. A tool
// window owned by the main window, not modal; Esc closes it. The cards come
// from the same formatter as korvex-cli command.
namespace korvex {

class FrmHelp : public QDialog {
  Q_OBJECT
 public:
  explicit FrmHelp(QWidget* owner);

  // Help menu: the window at its first entry.
  void OpenAtFirstEntry();
  // F1 in a document: the entry named by the caret line's first word.
  void OpenForLine(const QString& line);
  // Selects an entry of the list and shows its card (the separator changes nothing).
  void SelectEntry(int entry);

  int CurrentEntry() const;
  QComboBox* cboList() const { return cbo_list_; }
  QLabel* lblCommand() const { return lbl_command_; }
  QLabel* lblDescription() const { return lbl_description_; }
  QLabel* lblNeededBytes() const { return lbl_needed_bytes_; }
  QLabel* lblParams() const { return lbl_params_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowCard(int entry);
  void DoLayout();
  void OnTextEdited(const QString& text);
  void LookUpTyped();
  void ShowWindow();
  // The width of the longest command line of all cards, measured once.
  int WidestCommandLine();

  QFrame* fra_panel_ = nullptr;
  QComboBox* cbo_list_ = nullptr;
  QLabel* lbl_command_ = nullptr;
  QLabel* lbl_description_ = nullptr;
  QFrame* lin_separator_ = nullptr;
  QLabel* lbl_needed_bytes_ = nullptr;
  QLabel* lbl_params_ = nullptr;
  bool erasing_ = false;  // the last key was Backspace or Delete
  int widest_command_ = 0;
};

}  // namespace korvex
