#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

class QMessageBox;

// Answers the modal dialogs a test provokes, one queued action per dialog, in
// the order they open. It records the text of each message box it answers.
class DialogDriver : public QObject {
  Q_OBJECT
 public:
  using Action = std::function<void(QWidget*)>;

  DialogDriver();
  void Then(Action action) { actions_.push_back(std::move(action)); }
  int Pending() const { return static_cast<int>(actions_.size()); }
  const QStringList& Seen() const { return seen_; }

  // Common answers.
  static Action Click(int standard_button);              // a QMessageBox button
  static Action ClickNamed(const QString& object_name);  // frmAsk's buttons
  static Action SaveAs(const QString& path);             // the Save As dialog
  static Action Cancel();                                // any dialog

 private:
  void Poll();
  std::deque<Action> actions_;
  QPointer<QWidget> last_;
  QStringList seen_;
  QTimer timer_;
};
