#pragma once

#include <QPlainTextEdit>

// txtNotes: the notes on the sidebar, kept in "Notes.txt" between runs. While
// empty it shows the cue "Some notes..." in grey; Ctrl with a mouse button
// drags the main window.
namespace korvex {

class NotesBox : public QPlainTextEdit {
  Q_OBJECT
 public:
  static constexpr QRgb kBackground = 0xFEF9B7;  // light yellow

  explicit NotesBox(QWidget* parent = nullptr);

  QString CueText() const;
  bool ShowsCue() const { return shows_cue_; }
  // The notes without the cue: empty while the cue is shown.
  QString Notes() const;

  // Start-up: the file's contents (bytes as a script is read); the cue when empty.
  void Load(const QString& path);
  // Exit: the old file goes; a text that is neither empty nor the cue is
  // written unchanged. False when it could not be written.
  bool Store(const QString& path) const;

  void ShowCue();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void SetTextColor(const QColor& color);
  void OnChanged();

  bool shows_cue_ = false;
};

}  // namespace korvex
