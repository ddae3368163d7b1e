#include "ui_common/undo_history.h"

#include <algorithm>

namespace korvex {

TextDelta DiffTexts(const QString& from, const QString& to) {
  const QChar* a = from.constData();
  const QChar* b = to.constData();
  const qsizetype common = std::min(from.size(), to.size());
  const qsizetype prefix = std::mismatch(a, a + common, b).first - a;
  qsizetype suffix = 0;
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

void Revert(QString& text, const TextDelta& d) {
  text.replace(d.position, d.inserted.size(), d.removed);
}

TextDelta Inverse(const TextDelta& d) {
  return {d.position, d.inserted, d.removed};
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
}

void UndoHistory::SetClickState(const QString& text, CaretPos caret) {
  click_ = Click{text, caret};
}

void UndoHistory::Append(const QString& text, CaretPos caret) {
  State state;
  state.caret = caret;
  if (!states_.empty()) state.from_previous = DiffTexts(current_text_, text);
  states_.push_back(std::move(state));
  current_text_ = text;
  index_ = static_cast<int>(states_.size()) - 1;
}

void UndoHistory::Record(const QString& text, CaretPos caret) {
  if (!states_.empty()) states_.resize(index_ + 1);
  if (click_) {
    Append(click_->text, click_->caret);
    click_.reset();
  }
  Append(text, caret);
  while (static_cast<int>(states_.size()) > kMaxStates) {
    states_.pop_front();
    states_.front().from_previous = {};
    --index_;
  }
}

std::optional<UndoHistory::Step> UndoHistory::Undo() {
  if (index_ <= 0 || states_.empty()) return std::nullopt;
  const TextDelta& d = states_[index_].from_previous;
  Revert(current_text_, d);
  --index_;
  return Step{Inverse(d), states_[index_].caret};
}

std::optional<UndoHistory::Step> UndoHistory::Redo() {
  if (index_ + 1 >= static_cast<int>(states_.size())) return std::nullopt;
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
