#include "tools/find_replace/find_replace_model.h"

#include <QPlainTextEdit>

#include "ui_common/script_codec.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

QString DoesNotOccur() {
  return Txt(txt::kStringDoesNotOccur);
}

QString SearchCompleted() {
  return Txt(txt::kSearchCompleted);
}

}  // namespace

QString FoldForSearch(const QString& text, bool match_case) {
  if (match_case) return text;
  // Character by character: QString::toLower may turn one character into two,
  // which would move every match after it.
  QString folded(text.size(), Qt::Uninitialized);
  const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
  char16_t* out = reinterpret_cast<char16_t*>(folded.data());
  for (qsizetype i = 0, n = text.size(); i < n; ++i) {
    const char16_t c = in[i];
    if (c < 0x80) {
      out[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    } else if (QChar::isSurrogate(c)) {
      out[i] = c;
    } else {
      const char32_t lower = QChar::toLower(char32_t(c));
      out[i] = lower <= 0xFFFF ? char16_t(lower) : c;
    }
  }
  return folded;
}

int CountOccurrences(QStringView text, QStringView what) {
  if (what.isEmpty()) return 0;
  int count = 0;
  for (qsizetype at = text.indexOf(what); at >= 0; at = text.indexOf(what, at + what.size())) {
    ++count;
  }
  return count;
}

QString ReplacementReport(int count) {
  const QString made = count < 2
                           ? Txt(txt::kOneReplacement)
                           : Txt(txt::kReplacementsMade).replace(u'x', QString::number(count));
  return SearchCompleted() + u' ' + made;
}

void FindReplaceModel::SetDocument(const DocumentAccess& document) {
  doc_ = document;
  // The folded copy of another document's text is not kept alive.
  fold_source_.clear();
  folded_.clear();
}

// --- The boxes -------------------------------------------------------------------

void FindReplaceModel::SetFindText(const QString& text) {
  find_ = text;
  ChangedBoxes();
}

void FindReplaceModel::SetReplaceText(const QString& text) {
  replace_ = text;
  ChangedBoxes();
}

void FindReplaceModel::SetMatchCase(bool on) {
  match_case_ = on;
  ChangedBoxes();
}

void FindReplaceModel::ChangedBoxes() {
  if (!find_.isEmpty() || find_ != replace_) reset_enabled_ = true;
}

// --- Opening and activation ----------------------------------------------------------

std::optional<QString> FindReplaceModel::FindTextOnOpening() const {
  const qsizetype length = doc_.SelectionLength();
  if (!doc_.IsAttached() || length == 0) return std::nullopt;
  const QString line = doc_.CaretLineText();
  if (line.size() < length) return line;
  // The selection itself, also when it was made from right to left (the
  // characters before the caret would then be another text); over a line
  // break, its part on the caret's line.
  const QString selected = doc_.SelectedText();
  const bool caret_at_end = doc_.CaretPosition() > doc_.SelectionStart();
  return caret_at_end ? selected.section(QChar(kBlockSeparator), -1)
                      : selected.section(QChar(kBlockSeparator), 0, 0);
}

void FindReplaceModel::Activated() {
  if (own_message_) {
    own_message_ = false;
    return;
  }
  if (!running_) s_ = doc_.CaretPosition() + 1;
}

void FindReplaceModel::Say(const QString& text) {
  own_message_ = true;
  if (hooks_.message) hooks_.message(text);
}

// --- Counting and the search step ----------------------------------------------------

// Folded once per text: a step that follows a count on the same text reuses
// it. Holding the document's text keeps its buffer: any change of the text
// gives the document a new one, so the same buffer means the same text.
const QString& FindReplaceModel::FoldedText() {
  const QString& text = doc_.Text();
  if (fold_source_.isNull() || text.constData() != fold_source_.constData() ||
      text.size() != fold_source_.size() || fold_case_ != match_case_) {
    fold_source_ = text;
    fold_case_ = match_case_;
    folded_ = FoldForSearch(text, match_case_);
  }
  return folded_;
}

int FindReplaceModel::Count() {
  count_ = CountOccurrences(FoldedText(), FoldForSearch(find_, match_case_));
  return count_;
}

bool FindReplaceModel::SelectMatch(const QString& folded_text, const QString& folded_find,
                                   bool replacing) {
  if (folded_find.isEmpty()) return false;
  const qsizetype at = folded_text.indexOf(folded_find, std::max<qsizetype>(s_ - 1, 0));
  if (at < 0) return false;
  doc_.Select(at, folded_find.size());
  if (replacing) doc_.ReplaceSelection(replace_);
  doc_.ScrollCaretIntoView();
  // Positions count from 1: the match stands at at + 1.
  s_ = replacing ? at + 1 + replace_.size() : at + 2;
  return true;
}

void FindReplaceModel::SearchStep(bool replacing) {
  if (!doc_.IsAttached()) return;
  const QString folded_find = FoldForSearch(find_, match_case_);
  if (SelectMatch(FoldedText(), folded_find, replacing)) {
    if (replacing) SearchStep(false);
    return;
  }
  if (Count() > 0) {
    s_ = 1;
    Say(Txt(txt::kRestartingSearch));
    SelectMatch(FoldedText(), folded_find, false);
  } else {
    Say(Txt(txt::kStringNotFound));
  }
}

// --- Commands ----------------------------------------------------------------------------

void FindReplaceModel::FindNext() {
  if (running_ || !doc_.IsAttached() || find_.isEmpty()) return;
  if (Count() == 0) {
    Say(DoesNotOccur());
    return;
  }
  SearchStep(false);
}

void FindReplaceModel::Replace() {
  if (running_ || !doc_.IsAttached() || find_.isEmpty()) return;
  const qsizetype selected = doc_.SelectionLength();
  if (Count() == 0) {
    Say(DoesNotOccur());
    return;
  }
  DocumentAccess doc = doc_;
  doc.BeginGroup();
  // The match the last search selected is found again and replaced.
  if (selected > 0) s_ = std::max<qsizetype>(s_ - selected, 1);
  SearchStep(true);
  doc.EndGroup();
}

// The walk of the search step, match after match, on the text as it was:
// the search goes on right after each inserted text, which is where the
// original text goes on after the match. The matches are put into the
// document together as one edit; one at a time, each would move the whole
// rest of the document.
void FindReplaceModel::ReplaceAll() {
  if (running_ || !doc_.IsAttached() || find_.isEmpty()) return;
  const int total = Count();
  if (total == 0) {
    Say(DoesNotOccur());
    return;
  }
  running_ = true;
  cancel_ = false;
  // The run stays with its document, even when the window follows another tab.
  DocumentAccess doc = doc_;
  QPlainTextEdit* box = doc.Box();
  const bool was_read_only = box->isReadOnly();
  box->setReadOnly(true);  // no typing between the turns the user interface gets
  doc.BeginGroup();
  if (hooks_.show_progress) hooks_.show_progress(total);
  if (hooks_.let_ui_run) hooks_.let_ui_run();

  // Held while the run lasts: any change of the document's text gives the
  // document a new buffer, which tells the run that its matches are out of date.
  const QString text = doc.Text();
  const QString folded_text = FoldedText();
  const QString folded_find = FoldForSearch(find_, match_case_);
  const qsizetype length = folded_find.size();
  std::vector<qsizetype> starts;
  starts.reserve(total);
  bool cancelled = false;
  bool out_of_date = false;
  s_ = 1;
  for (qsizetype at = folded_text.indexOf(folded_find); at >= 0;
       at = folded_text.indexOf(folded_find, at + length)) {
    starts.push_back(at);
    if (starts.size() % kMatchesPerTurn == 0) {
      if (hooks_.progress) hooks_.progress(static_cast<int>(starts.size()));
      if (hooks_.let_ui_run) hooks_.let_ui_run();
      if (!doc.IsAttached() || doc.Text().constData() != text.constData()) {
        out_of_date = true;
        break;
      }
      if (cancel_) {
        cancelled = true;
        break;
      }
    }
  }
  if (!out_of_date && !starts.empty()) {
    doc.ReplaceEach(starts, length, replace_);
    doc.ScrollCaretIntoView();
    // Where the walk stands after the last replacement.
    s_ = starts.back() + qsizetype(starts.size() - 1) * (replace_.size() - length) +
         replace_.size() + 1;
  }
  if (hooks_.progress) hooks_.progress(static_cast<int>(starts.size()));
  if (hooks_.hide_progress) hooks_.hide_progress();
  if (doc.Box()) doc.Box()->setReadOnly(was_read_only);
  doc.EndGroup();
  running_ = false;
  Say(cancelled || out_of_date || cancel_ ? SearchCompleted() : ReplacementReport(total));
}

void FindReplaceModel::Reset() {
  find_.clear();
  replace_.clear();
  match_case_ = false;
  s_ = doc_.CaretPosition() + 1;
  reset_enabled_ = false;
}

}  // namespace korvex
