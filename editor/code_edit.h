#pragma once

#include <QPlainTextEdit>
#include <utility>

class QCompleter;

// txtCode: the plain text box of a script document. It reports what the
// document's history and status need: caret placements by mouse or navigation
// keys, key and mouse activity, and files dropped onto it.
namespace korvex {

class CodeEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit CodeEdit(QWidget* parent = nullptr);

  // The numbers of the first and last blocks on screen.
  std::pair<int, int> VisibleBlocks() const;
  // While its popup is open, the keys that choose or dismiss are the popup's.
  void SetCompleter(QCompleter* completer) { completer_ = completer; }
  // True while a key press or an input method is changing the text: typing,
  // which the history groups into runs, as opposed to a command.
  bool IsTyping() const { return typing_; }

 signals:
  // The mouse button was released or a navigation key (End, Home, arrows) let go.
  void CaretPlaced();
  // Any key pressed or released, any click: the caret status is shown again.
  void Activity();
  void MouseMovedOver();
  void FileDropped(const QString& path);
  // Ctrl+Space.
  void CompletionRequested();
  // A key that put text in or took it out was handled (after the edit).
  void Typed(const QString& text);

 protected:
  // The gutter reads the visible blocks and sets the viewport's left margin.
  friend class LineNumberGutter;

  bool event(QEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QCompleter* completer_ = nullptr;
  bool typing_ = false;
};

}  // namespace korvex
