#pragma once

#include <QString>
#include <chrono>
#include <deque>
#include <optional>

// The undo and redo history of a script document: a list of states, each a
// text and a caret position. Only the text of the state being shown is held
// whole; every other state is kept as the difference to its neighbour, so a
// hundred steps on a large script cost little more than the edits themselves.
namespace korvex {

struct CaretPos {
  int line = 0;
  int column = 0;
  friend bool operator==(const CaretPos&, const CaretPos&) = default;
};

// Replace `removed` at `position` by `inserted`.
struct TextDelta {
  qsizetype position = 0;
  QString removed;
  QString inserted;
};

// The smallest single replacement that turns `from` into `to`.
TextDelta DiffTexts(const QString& from, const QString& to);

class UndoHistory {
 public:
  // The last 100 steps are kept: 101 states.
  static constexpr int kMaxStates = 101;

  // What Undo or Redo asks of the text box: apply `delta` to the text shown
  // (which is the text of the state left), then put the caret at `caret`.
  struct Step {
    TextDelta delta;
    CaretPos caret;
  };

  // A new document: one state, empty text, line 0, column 0.
  UndoHistory();

  // ClearUndoBuffer: no states at all, StackIndex 1.
  void Clear();
  // The caret was placed by the mouse or a navigation key (the click state).
  void SetClickState(const QString& text, CaretPos caret);
  bool HasPendingClick() const { return click_.has_value(); }
  // UpdateStack: drop the states after StackIndex, append a pending click
  // state, then the given one; keep at most kMaxStates. The state is a step
  // of its own (a command's): no typing joins it.
  void Record(const QString& text, CaretPos caret);
  // A change made by a key. One character typed right after the one before,
  // or taken away by Backspace or Delete right beside the one before, joins
  // that step, so a typed word is undone at once. A run ends at a pause, a
  // caret placed by the user, Undo or Redo, any other change, and where a
  // word starts after a blank.
  void RecordTyping(const QString& text, CaretPos caret);
  // The pause that ends a run of typing.
  void SetTypingPause(std::chrono::milliseconds pause) { typing_pause_ = pause; }

  std::optional<Step> Undo();
  std::optional<Step> Redo();

  int StackIndex() const { return index_ + 1; }
  int MaxRedo() const { return static_cast<int>(states_.size()); }
  // The text of the state at StackIndex (empty when there are no states).
  const QString& CurrentText() const { return current_text_; }
  CaretPos CurrentCaret() const;
  // Bytes held for the states other than the current text.
  std::size_t DeltaBytes() const;

 private:
  struct State {
    CaretPos caret;
    TextDelta from_previous;  // turns the previous state's text into this one's
  };
  struct Click {
    QString text;
    CaretPos caret;
  };

  void Append(TextDelta from_previous, const QString& text, CaretPos caret);
  void Add(const QString& text, CaretPos caret, bool typed);
  // Folds `delta` into the newest state when it continues the run of typing.
  bool JoinRun(const TextDelta& delta, const QString& text, CaretPos caret);

  // The run of typed or deleted characters that the newest state holds.
  struct Run {
    enum class Kind { kTyping, kDeleting } kind;
    std::chrono::steady_clock::time_point last;
  };

  std::deque<State> states_;
  int index_ = 0;  // 0-based position of the state shown
  QString current_text_;
  std::optional<Click> click_;
  std::optional<Run> run_;
  std::chrono::milliseconds typing_pause_{1000};
};

}  // namespace korvex
