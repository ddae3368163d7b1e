#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

#include "tools/common/document_access.h"

// The Find and Replace window's behaviour over a document: the search
// position, counting, the search step, Find Next, Replace, Replace All and
// Reset, with the messages the window shows.
namespace korvex {

// The text as it is compared: unchanged with Match case on, otherwise each
// character in lower case (one for one, so positions stay the same).
QString FoldForSearch(const QString& text, bool match_case);
// Non-overlapping occurrences of `what` in `text`; none for an empty `what`.
int CountOccurrences(QStringView text, QStringView what);

// "Search completed. 3 replacements were made."
QString ReplacementReport(int count);

// What the window does for the model while it works.
struct FindReplaceHooks {
  std::function<void(const QString&)> message = {};  // an information message, OK button
  std::function<void(int maximum)> show_progress = {};
  std::function<void(int value)> progress = {};
  std::function<void()> hide_progress = {};
  std::function<void()> let_ui_run = {};  // handle waiting user input
};

class FindReplaceModel {
 public:
  // Replace All gives the user interface a turn after this many matches.
  static constexpr int kMatchesPerTurn = 256;

  void SetDocument(const DocumentAccess& document);
  const DocumentAccess& Document() const { return doc_; }
  void SetHooks(FindReplaceHooks hooks) { hooks_ = std::move(hooks); }

  // --- The boxes ----------------------------------------------------------------
  const QString& FindText() const { return find_; }
  const QString& ReplaceText() const { return replace_; }
  bool MatchCase() const { return match_case_; }
  void SetFindText(const QString& text);
  void SetReplaceText(const QString& text);
  void SetMatchCase(bool on);
  bool FindNextEnabled() const { return !find_.isEmpty(); }
  bool ReplaceEnabled() const { return replace_ != find_; }
  bool ResetEnabled() const { return reset_enabled_; }

  // --- State ----------------------------------------------------------------------
  // The first character at which the next search may match, counted from 1.
  qsizetype SearchPosition() const { return s_; }
  // Occurrences found by the last count.
  int Occurrences() const { return count_; }
  bool Running() const { return running_; }
  bool OwnMessagePending() const { return own_message_; }

  // Opening: the find text the document's selection gives; nothing without a
  // selection.
  std::optional<QString> FindTextOnOpening() const;
  // The window became active: the next search starts at the caret, unless
  // the activation only follows one of the window's own messages.
  void Activated();

  int Count();
  void FindNext();
  void Replace();
  void ReplaceAll();
  void Reset();
  // Ends a running Replace All after its current match.
  void Cancel() { cancel_ = true; }

 private:
  void Say(const QString& text);
  void ChangedBoxes();
  // One search step without replacing all; `replacing` replaces the match
  // found and then selects the next one.
  void SearchStep(bool replacing);
  const QString& FoldedText();
  bool SelectMatch(const QString& folded_text, const QString& folded_find, bool replacing);

  DocumentAccess doc_;
  FindReplaceHooks hooks_;
  QString find_;
  QString replace_;
  bool match_case_ = false;
  bool reset_enabled_ = false;
  qsizetype s_ = 1;
  int count_ = 0;
  bool cancel_ = false;
  bool own_message_ = false;
  bool running_ = false;
  QString fold_source_;
  QString folded_;
  bool fold_case_ = false;
};

}  // namespace korvex
