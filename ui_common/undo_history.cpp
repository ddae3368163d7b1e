/*
 * Keeps a document's undo steps as a chain of text differences, with one full copy of the text,
 * that of the state at index_. Undo and Redo walk the chain by patching that copy backwards or
 * forwards, and return the same patch for the caller to apply to its own text. Record and
 * RecordTyping both go through Add, which diffs the new text against the copy and either folds the
 * change into the newest state or appends a state. The copy and index_ must therefore change
 * together.
 */
#include "ui_common/undo_history.h"

#include <algorithm>
#include <utility>

namespace korvex {

TextDelta DiffTexts(const QString& from, const QString& to) {
  const QChar* a = from.constData();
  const QChar* b = to.constData();
  const qsizetype common = std::min(from.size(), to.size());
  const qsizetype prefix = std::mismatch(a, a + common, b).first - a;
  qsizetype suffix = 0;
  // Prefix and suffix must not overlap. For "aa" to "aaa" the prefix is 2, so no suffix is allowed
  // and "a" is inserted at 2; uncapped, the removed length would be negative.
  const qsizetype max_suffix = common - prefix;
  while (suffix < max_suffix && a[from.size() - 1 - suffix] == b[to.size() - 1 - suffix]) {
    ++suffix;
  }
  TextDelta delta;
  delta.position = prefix;
  delta.removed = from.mid(prefix, from.size() - prefix - suffix);
  delta.inserted = to.mid(prefix, to.size() - prefix - suffix);
  return delta;
}

namespace {

void Apply(QString& text, const TextDelta& d) {
  text.replace(d.position, d.removed.size(), d.inserted);
}

// Needs the text as it stands after the delta, since it is the inserted length that gets cut out.
void Revert(QString& text, const TextDelta& d) {
  text.replace(d.position, d.inserted.size(), d.removed);
}

TextDelta Inverse(const TextDelta& d) {
  return {d.position, d.inserted, d.removed};
}

bool IsBlank(QChar c) {
  return c.isSpace() || c == QChar::ParagraphSeparator;
}

}  // namespace

UndoHistory::UndoHistory() {
  states_.push_back({});
}

void UndoHistory::Clear() {
  states_.clear();
  index_ = 0;
  current_text_.clear();
  click_.reset();
  run_.reset();
}

// Held aside until the next change is recorded, when it becomes a state of its own; undoing that
// change then puts the caret back here.
void UndoHistory::SetClickState(const QString& text, CaretPos caret) {
  click_ = Click{text, caret};
  run_.reset();
}

void UndoHistory::Append(TextDelta from_previous, const QString& text, CaretPos caret) {
  State state;
  state.caret = caret;
  // The first state has no predecessor, so its delta stays empty.
  if (!states_.empty()) state.from_previous = std::move(from_previous);
  states_.push_back(std::move(state));
  current_text_ = text;
  index_ = static_cast<int>(states_.size()) - 1;
}

bool UndoHistory::JoinRun(const TextDelta& delta, const QString& text, CaretPos caret) {
  // What one key does: type a character (over a selection, which only starts
  // a run), or take one away (Backspace or Delete).
  const bool typed = delta.inserted.size() == 1;
  const bool deleted = delta.inserted.isEmpty() && delta.removed.size() == 1;
  const auto now = std::chrono::steady_clock::now();
  // Taken out first, so that a change that is no single key leaves no run behind, while a key that
  // cannot join still starts a new one.
  const std::optional<Run> run = std::exchange(run_, std::nullopt);
  if (!typed && !deleted) return false;
  run_ = Run{typed ? Run::Kind::kTyping : Run::Kind::kDeleting, now};
  // Only the newest state, shown, and made by the same kind of key a moment
  // ago, takes the change in.
  if (!run || run->kind != run_->kind || now - run->last >= typing_pause_ || index_ == 0 ||
      index_ + 1 != static_cast<int>(states_.size())) {
    return false;
  }
  TextDelta& last = states_.back().from_previous;
  if (typed) {
    if (!delta.removed.isEmpty() || delta.position != last.position + last.inserted.size()) {
      return false;
    }
    // A word typed after a blank is a step of its own.
    if (IsBlank(last.inserted.back()) && !IsBlank(delta.inserted.front())) return false;
    // The blank stays with the word before it: "ab cd" gives the steps "ab " and "cd".
    last.inserted += delta.inserted;
  } else if (delta.position + 1 == last.position) {  // Backspace
    // Backspacing "c" then "b" from "abc" moves the position from 2 to 1 and makes removed "bc".
    last.position = delta.position;
    last.removed.prepend(delta.removed);
  } else if (delta.position == last.position) {  // Delete
    last.removed += delta.removed;
  } else {
    return false;
  }
  states_.back().caret = caret;
  current_text_ = text;
  return true;
}

void UndoHistory::Record(const QString& text, CaretPos caret) {
  Add(text, caret, false);
}

void UndoHistory::RecordTyping(const QString& text, CaretPos caret) {
  Add(text, caret, true);
}

void UndoHistory::Add(const QString& text, CaretPos caret, bool typed) {
  // Drops the redo states, so the newest state is the one current_text_ belongs to.
  if (!states_.empty()) states_.resize(index_ + 1);
  if (click_) {
    Append(DiffTexts(current_text_, click_->text), click_->text, click_->caret);
    click_.reset();
    run_.reset();
  }
  // Diffed only now, because appending a click changes current_text_.
  TextDelta delta = states_.empty() ? TextDelta{} : DiffTexts(current_text_, text);
  if (!typed) {
    run_.reset();
  } else if (!states_.empty() && JoinRun(delta, text, caret)) {
    return;
  }
  Append(std::move(delta), text, caret);
  // A click and a change can add two states in one call. The new front loses its delta, whose base
  // text is gone, and index_ shifts to stay on the same state.
  while (static_cast<int>(states_.size()) > kMaxStates) {
    states_.pop_front();
    states_.front().from_previous = {};
    --index_;
  }
}

std::optional<UndoHistory::Step> UndoHistory::Undo() {
  run_.reset();
  if (index_ <= 0 || states_.empty()) return std::nullopt;
  const TextDelta& d = states_[index_].from_previous;
  Revert(current_text_, d);
  --index_;
  return Step{Inverse(d), states_[index_].caret};
}

std::optional<UndoHistory::Step> UndoHistory::Redo() {
  run_.reset();
  if (index_ + 1 >= static_cast<int>(states_.size())) return std::nullopt;
  // Moves first, because each state holds the delta that leads into it; Undo reads before moving.
  ++index_;
  const TextDelta& d = states_[index_].from_previous;
  Apply(current_text_, d);
  return Step{d, states_[index_].caret};
}

CaretPos UndoHistory::CurrentCaret() const {
  return states_.empty() ? CaretPos{} : states_[index_].caret;
}

std::size_t UndoHistory::DeltaBytes() const {
  std::size_t bytes = 0;
  for (const State& s : states_) {
    bytes +=
        sizeof(State) +
        (s.from_previous.removed.capacity() + s.from_previous.inserted.capacity()) * sizeof(QChar);
  }
  return bytes;
}

}  // namespace korvex
