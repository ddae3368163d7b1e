#pragma once

#include <QDialog>

// The save question asked at exit for each dirty document, with five answers.
namespace korvex {

class FrmAsk : public QDialog {
  Q_OBJECT
 public:
  // The values of `Answer`.
  enum Answer : int {
    kUnanswered = -1,
    kCancel = 0,
    kYes = 1,
    kYesToAll = 2,
    kNo = 3,
    kNoToAll = 4
  };

  explicit FrmAsk(QWidget* parent = nullptr);
  int Answer() const { return answer_; }
  // Shows the dialog modal and returns the answer; closing it without one is Cancel.
  int Ask();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  int answer_ = kUnanswered;
};

}  // namespace korvex
