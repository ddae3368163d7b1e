#pragma once

#include <QList>
#include <QMainWindow>
#include <functional>

#include "search_window_model.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace gapscan {

// Gapscan's main window. All behaviour lives in SearchWindowModel; this class
// builds the controls, passes edits to the model and mirrors its state back.
class SearchWindow : public QMainWindow {
 public:
  explicit SearchWindow(Language language, QWidget* parent = nullptr);

  const SearchWindowModel& model() const { return model_; }

  // The file chooser behind Open ROM; returns the chosen path or an empty
  // text when the user cancels. The system's file-open dialog by default.
  void SetRomChooser(std::function<QString()> chooser) { choose_rom_ = std::move(chooser); }

  void OpenRom();
  void Search();
  void FindNext();
  void Copy();
  void ShowReadme();
  void ShowAbout();

 private:
  void BuildMenus();
  QWidget* BuildOptionsFrame();
  void ApplyCaptions();
  void ApplyState();
  void ShowMessage(const std::optional<Message>& message);
  QString ChooseRomFile();

  SearchWindowModel model_;
  std::function<QString()> choose_rom_;
  QString last_folder_;
  bool applying_state_ = false;

  QGroupBox* fraOptions_ = nullptr;
  QComboBox* cboByteType_ = nullptr;
  QLineEdit* txtNeededBytes_ = nullptr;
  QLineEdit* txtSearchInterval_ = nullptr;
  QRadioButton* optOffsetBeginning_ = nullptr;
  QRadioButton* optOffsetFrom_ = nullptr;
  QLineEdit* txtOffset_ = nullptr;
  QPushButton* cmdSearch_ = nullptr;
  QPushButton* cmdFindNext_ = nullptr;
  QPushButton* cmdCopy_ = nullptr;
  QListWidget* lstResult_ = nullptr;
  QLabel* lblRom_ = nullptr;
  QLabel* lblNote_ = nullptr;
  QList<QLabel*> box_captions_;
  QAction* mnuSearch_ = nullptr;
  QAction* mnuFindNext_ = nullptr;
  QAction* mnuCopy_ = nullptr;
};

}  // namespace gapscan
