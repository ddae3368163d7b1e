#pragma once

#include <QStatusBar>

class QLabel;
class QTimer;

// The main window's status bar with its seven panels: messages, caret status,
// the legal line, the dirty marker and the three lock keys.
namespace korvex {

class StatusPanels : public QStatusBar {
  Q_OBJECT
 public:
  static constexpr int kMessageResetMs = 30000;

  explicit StatusPanels(QWidget* parent = nullptr);

  // Panel n, counted from 1.
  QLabel* Panel(int n) const { return panels_[n - 1]; }

  // "Hello <name>! Press F1 for Command Help."; the name from the account.
  static QString WelcomeText(const QString& user_name);
  static QString UserName();
  void ShowWelcome();
  // Panel 1; the welcome text returns 30 seconds later.
  void ShowMessage(const QString& text);
  void SetCaretStatus(const QString& text);
  void SetDirty(bool dirty);
  void SetLegalLine(const QString& text);
  // Reads the lock keys; panels 5 to 7 are disabled where the platform does not tell.
  void RefreshLockKeys();
  QTimer* MessageTimer() const { return tmr_message_; }

  // Panel 1 and 2 widths for a bar of this width.
  static int MessageWidth(int bar_width);
  static int CaretWidth(int message_width, int current);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyWidths();
  QLabel* panels_[7] = {};
  QTimer* tmr_message_ = nullptr;
  QString welcome_;
};

}  // namespace korvex
