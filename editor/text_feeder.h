#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QPlainTextEdit;
class QTimer;

// Puts a large text into a text box a slice at a time between events, so a
// 5 MB script shows and takes keys at once: the box gets the first lines
// straight away, the rest follows at its end in slices of a few milliseconds.
//
// While lines still wait, typing and clicking inside the lines the box holds
// go on as usual; any other input (a command, a shortcut, a click elsewhere, a
// key that moves towards the end) first puts the rest in, so every command sees
// the whole text. Code that needs the whole box calls Finish().
namespace korvex {

class ScriptDocument;

class TextFeeder : public QObject {
  Q_OBJECT
 public:
  // The lines wait in `model`; `place` puts the next `chars` of them at the
  // end of the box's text.
  TextFeeder(QPlainTextEdit* box, ScriptDocument* model, std::function<void(qsizetype)> place);
  ~TextFeeder() override;

  // The first part of `text` a box should get at once: whole lines up to about
  // `first_chars` characters; all of it when it is short.
  static qsizetype FirstPart(const QString& text, qsizetype first_chars = kFirstChars);

  // The model's waiting lines follow. Finished reports the time since `since`
  // was started.
  void Start(QElapsedTimer since);
  bool Active() const;
  // Everything that waits, now.
  void Finish();
  // Drops what waits: the box's text is being replaced.
  void Cancel();

  static constexpr qsizetype kFirstChars = 64 * 1024;

 signals:
  // The last piece is in (not after Cancel).
  void Finished(qint64 elapsed_ms);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Slice();
  void Put(qsizetype chars);
  bool InsideLoadedText(QObject* watched, QEvent* event) const;

  QPlainTextEdit* box_;
  QPointer<ScriptDocument> model_;
  std::function<void(qsizetype)> place_;
  QTimer* tmr_slice_;
  qsizetype piece_ = 16 * 1024;  // grows or shrinks to fit the slice's time
  bool putting_ = false;
  quint64 run_ = 0;  // counts Cancel(): a piece put in across one belongs to no run
  QElapsedTimer started_;
  QElapsedTimer reader_asked_;  // the last question of an assistive tool
  QElapsedTimer last_slice_;
};

}  // namespace korvex
