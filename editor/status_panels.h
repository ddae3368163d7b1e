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
  // The whole text of panel n, also where the panel shows it shortened.
  QString PanelText(int n) const;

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

  // The least width of panel 1 before the legal line gives way.
  static constexpr int kMessageRoom = 220;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyWidths();
  int TextWidth(const QLabel* panel, const QString& text) const;
  QLabel* panels_[7] = {};
  QTimer* tmr_message_ = nullptr;
  QString welcome_;
};

}  // namespace korvex
