#pragma once

#include <QWidget>

class QTabBar;
class QToolButton;
class QMenu;

// The tab strip across the top of the main window: one tab per document and,
// right of the tabs, the Previous, Next, tab list and Close buttons.
namespace korvex {

class TabStrip : public QWidget {
  Q_OBJECT
 public:
  explicit TabStrip(QWidget* parent = nullptr);

  QTabBar* Tabs() const { return tabs_; }
  QToolButton* PreviousButton() const { return cmd_previous_; }
  QToolButton* NextButton() const { return cmd_next_; }
  QToolButton* ListButton() const { return cmd_list_; }
  QToolButton* CloseButton() const { return cmd_close_; }

  // The tab list popup as it stands now: "n.<TAB>title" per tab, the selected
  // one checked and bold.
  QMenu* BuildTabList(QWidget* parent) const;
  // Button states and visibility follow the tabs.
  void Refresh();

 signals:
  void CloseRequested();

 private:
  QTabBar* tabs_ = nullptr;
  QToolButton* cmd_previous_ = nullptr;
  QToolButton* cmd_next_ = nullptr;
  QToolButton* cmd_list_ = nullptr;
  QToolButton* cmd_close_ = nullptr;
};

}  // namespace korvex
