#include "editor/live_checker.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include "ui_common/script_codec.h"

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace korvex {

namespace {

// The threads checks run on: their own, so that lowering their priority
// touches no one else's work.
QThreadPool& CheckPool() {
  static QThreadPool pool;
  return pool;
}

// A check gives way to the user-interface thread: typing stays smooth while a
// long script is analysed on a busy machine. Only lowering is asked for, which
// needs no privilege; the pool's threads do nothing else.
void YieldToTyping() {
#ifdef __linux__
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
}

}  // namespace

CheckResult RunCheck(const CheckInput& input) {
  QByteArray bytes;
  qsizetype bad = -1;
  if (!EncodeScript(input.text, LineBreak::kCrLf, &bytes, &bad)) {
    // Checking some other bytes than the ones a compile would refuse to take
    // would report problems of a text that does not exist; show the one that does.
    Problem problem;
    problem.file = input.request.script_path;
    const QStringView before = QStringView(input.text).left(bad);
    problem.line = static_cast<int>(before.count(QChar(kBlockSeparator))) + 1;
    problem.column = static_cast<int>(bad - before.lastIndexOf(QChar(kBlockSeparator)));
    problem.length = 1;
    problem.code = "unstorable";
    problem.message = input.unstorable_message.section(u'\n', 0, 0).toStdString();
    CheckResult result;
    result.problems.push_back(std::move(problem));
    return result;
  }
  CheckRequest request = input.request;
  request.script_text = bytes.toStdString();
  return Check(request);
}

LiveChecker::LiveChecker(QObject* parent, std::function<CheckInput()> source)
    : QObject(parent), source_(std::move(source)) {
  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("tmrLiveCheck"));
  timer_->setSingleShot(true);
  timer_->setInterval(kPauseMs);
  connect(timer_, &QTimer::timeout, this, &LiveChecker::Start);
  // A check still running at exit finishes before the application object goes,
  // so its result never looks for it.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, [] { CheckPool().waitForDone(); });
  }
}

void LiveChecker::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  ++generation_;
  if (on) {
    CheckNow();
    return;
  }
  timer_->stop();
  again_ = false;
  const bool had_any = !result_.problems.empty() || !result_.failure.empty();
  result_ = {};
  if (had_any) emit ResultsChanged();
}

void LiveChecker::TextChanged() {
  ++generation_;
  if (enabled_) timer_->start();
}

void LiveChecker::CheckNow() {
  ++generation_;
  timer_->stop();
  if (enabled_) Start();
}

void LiveChecker::Start() {
  if (!enabled_) return;
  // One check at a time per document: a long one is not piled on by more.
  if (running_) {
    again_ = true;
    return;
  }
  running_ = true;
  again_ = false;
  CheckInput input = source_();
  const quint64 generation = generation_;
  const std::string script_file = input.request.script_path;
  QPointer<LiveChecker> self(this);
  CheckPool().start([self, generation, script_file, input = std::move(input)] {
    YieldToTyping();
    CheckResult result = RunCheck(input);
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    // Back on the user-interface thread; the document may be gone by then.
    QMetaObject::invokeMethod(
        app,
        [self, generation, script_file, result = std::move(result)]() mutable {
          if (self) self->Take(generation, script_file, std::move(result));
        },
        Qt::QueuedConnection);
  });
}

bool LiveChecker::UpToDate() const {
  return enabled_ && checked_ == generation_;
}

void LiveChecker::Take(quint64 generation, const std::string& script_file, CheckResult result) {
  running_ = false;
  if (!enabled_) return;
  if (generation != generation_) {
    // Stale: the text moved on. Its own check is due now or after its pause.
    if (again_) Start();
    return;
  }
  result_ = std::move(result);
  checked_ = generation;
  script_file_ = script_file;
  emit ResultsChanged();
}

}  // namespace korvex
