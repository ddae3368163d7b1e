#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "compiler/check.h"

class QTimer;

// Live checking of one script document: a check of the whole text a moment
// after typing stops, run on a worker thread so the text box never waits for
// it. A result that comes back after the text changed again is dropped; the
// change has scheduled the next check already.
namespace korvex {

// What a check needs, taken on the user-interface thread. The text is shared,
// not copied; the worker encodes it.
struct CheckInput {
  QString text;          // blocks separated by kBlockSeparator
  CheckRequest request;  // everything but script_text
  // The message for a character a script file cannot store (user's language).
  QString unstorable_message;
};

// The worker's part: the text as Windows-1252 bytes, then the check. A
// character without a byte is reported at its place, as the one problem.
CheckResult RunCheck(const CheckInput& input);

class LiveChecker : public QObject {
  Q_OBJECT
 public:
  static constexpr int kPauseMs = 400;

  LiveChecker(QObject* parent, std::function<CheckInput()> source);

  bool Enabled() const { return enabled_; }
  // Off drops the results at once (and says so); on checks at once.
  void SetEnabled(bool on);
  // Every edit: restarts the pause, and makes a running check stale.
  void TextChanged();
  // Checks without waiting for a pause (the ROM or the script file changed).
  void CheckNow();

  // The last result that matches the text: problems of the script and of the
  // headers it read; the script's own ones have file == ScriptFile().
  const std::vector<Problem>& Problems() const { return result_.problems; }
  const std::vector<Symbol>& Symbols() const { return result_.symbols; }
  // Why the last check could not run (UTF-8); empty normally.
  const std::string& Failure() const { return result_.failure; }
  const std::string& ScriptFile() const { return script_file_; }
  bool Running() const { return running_; }
  // The results are those of the text as it stands: no edit waits for a check.
  bool UpToDate() const;
  QTimer* tmrLiveCheck() const { return timer_; }

 signals:
  void ResultsChanged();

 private:
  void Start();
  void Take(quint64 generation, const std::string& script_file, CheckResult result);

  std::function<CheckInput()> source_;
  QTimer* timer_ = nullptr;
  bool enabled_ = true;
  bool running_ = false;
  bool again_ = false;             // a check is due when the running one returns
  quint64 generation_ = 0;         // grows with every edit; a result of an older one is stale
  quint64 checked_ = ~quint64(0);  // the generation result_ belongs to
  CheckResult result_;
  std::string script_file_;
};

}  // namespace korvex
