/*
 * A text box that shows a grey cue in place of empty notes, with shows_cue_ telling the two apart.
 * Gaining the focus takes the cue away, losing it with blank text brings it back, and the change
 * handler recomputes the flag on each edit. Load and Store use the script codec, and Store treats
 * the cue as no notes.
 */
#include "editor/notes_box.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QSaveFile>
#include <QWindow>

#include "ui_common/script_codec.h"
#include "ui_common/string_table.h"

namespace korvex {

namespace {
constexpr int kCueNumber = 1014;
}

NotesBox::NotesBox(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("txtNotes"));
  setAccessibleName(QStringLiteral("Notes"));
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette p = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive})
    p.setColor(group, QPalette::Base, QColor(kBackground));
  setPalette(p);
  connect(this, &QPlainTextEdit::textChanged, this, &NotesBox::OnChanged);
}

QString NotesBox::CueText() const {
  return Txt(kCueNumber);
}

QString NotesBox::Notes() const {
  return shows_cue_ ? QString() : toPlainText();
}

void NotesBox::SetTextColor(const QColor& color) {
  QPalette p = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive})
    p.setColor(group, QPalette::Text, color);
  setPalette(p);
}

void NotesBox::ShowCue() {
  setPlainText(CueText());
  SetTextColor(QApplication::palette().color(QPalette::Dark));
  // setPlainText has already run OnChanged; setting the flag here holds even if the cue text has
  // outer spaces, which OnChanged's trimmed comparison would miss.
  shows_cue_ = true;
}

void NotesBox::OnChanged() {
  shows_cue_ = toPlainText().trimmed() == CueText();
}

void NotesBox::Load(const QString& path) {
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    setPlainText(DecodeScript(file.readAll()).text);
  }
  // A missing or unreadable file leaves the box as it was, so a new box ends up with the cue.
  if (toPlainText().isEmpty()) ShowCue();
}

bool NotesBox::Store(const QString& path) const {
  QString text = toPlainText();
  // No notes means no file: success is that the file was absent already or could be removed.
  if (text.isEmpty() || text == CueText()) return !QFile::exists(path) || QFile::remove(path);
  // The new notes replace the old file in one step, so a failed write keeps
  // the old notes rather than none.
  text.replace(u'\n', QChar(kBlockSeparator));
  QByteArray bytes;
  if (!EncodeScript(text, LineBreak::kCrLf, &bytes)) {
    // Characters the code page cannot hold still belong to the user: keep
    // them in UTF-8 rather than lose the notes.
    bytes = text.toUtf8();
  }
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

void NotesBox::focusInEvent(QFocusEvent* event) {
  if (shows_cue_) {
    clear();
    SetTextColor(QApplication::palette().color(QPalette::Text));
  } else {
    selectAll();
  }
  shows_cue_ = false;
  QPlainTextEdit::focusInEvent(event);
}

void NotesBox::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  if (toPlainText().trimmed().isEmpty()) ShowCue();
}

void NotesBox::mousePressEvent(QMouseEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    if (QWindow* handle = window()->windowHandle()) {
      // startSystemMove returns false where the platform cannot start a drag; the press then goes
      // on as an ordinary click.
      if (handle->startSystemMove()) return;
    }
  }
  QPlainTextEdit::mousePressEvent(event);
}

}  // namespace korvex
