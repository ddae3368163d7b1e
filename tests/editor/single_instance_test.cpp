// One editor per user: the real korvex program, started beside a first
// instance, hands its command line over and ends; a first instance that died
// or hangs is taken over.
#include "editor/single_instance.h"

#include <signal.h>

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;

namespace {

// True when someone answers a hand-over on the socket.
bool Answers(const QString& path) {
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(1000)) return false;
  socket.write("\n");
  while (socket.bytesAvailable() < 3 && socket.waitForReadyRead(1000)) {
  }
  return socket.readAll().startsWith("ok\n");
}

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QVERIFY(runtime_.isValid());
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    socket_ = SingleInstance::SocketPath("Korvex_mutex");
  }

  void cleanup() {
    for (QProcess* p : started_) {
      ::kill(static_cast<pid_t>(p->processId()), SIGCONT);
      p->kill();
      p->waitForFinished(5000);
      delete p;
    }
    started_.clear();
  }

  void SecondStartHandsOverItsNormalizedCommandLine() {
    SingleInstance first;
    QVERIFY(!first.HandOverOrListen({}));
    QVERIFY(first.IsListening());
    QSignalSpy received(&first, &SingleInstance::CommandLineReceived);

    QTemporaryDir work;
    QProcess* second = Start(work.path(), {"script.ivc"});
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 10000);
    QCOMPARE(received.front().front().toString(), work.path() + "/script.ivc");
    // Keep our event loop running: the answer to the hand-over goes out from it.
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 15000);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
  }

  void DeadFirstInstanceIsTakenOver() {
    QProcess* first = StartListening();
    first->kill();
    QVERIFY(first->waitForFinished(5000));
    QVERIFY(QFile::exists(socket_));  // left behind by the dead process
    QProcess* second = StartListening();
    QCOMPARE(second->state(), QProcess::Running);
  }

  void HungFirstInstanceIsTakenOver() {
    QProcess* first = StartListening();
    ::kill(static_cast<pid_t>(first->processId()), SIGSTOP);
    QProcess* second = StartListening();
    QCOMPARE(second->state(), QProcess::Running);
  }

 private:
  QProcess* Start(const QString& folder, const QStringList& args) {
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime_.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(folder);
    p->start(KORVEX_EDITOR, args);
    started_.push_back(p);
    return p;
  }

  // A korvex that has become the first instance and answers on the socket.
  QProcess* StartListening() {
    QProcess* p = Start(runtime_.path(), {});
    if (!p->waitForStarted(5000)) return p;
    QElapsedTimer timer;
    timer.start();
    while (!Answers(socket_) && timer.elapsed() < 15000) QTest::qWait(50);
    return p;
  }

  QTemporaryDir runtime_;
  QString socket_;
  std::vector<QProcess*> started_;
};

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
