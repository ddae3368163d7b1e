// One editor per user: the real korvex program, started beside a first
// instance, hands its command line over and ends; a first instance that died
// or hangs is taken over.
#include "editor/single_instance.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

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

  // Without $XDG_RUNTIME_DIR the socket goes into the shared temp folder, where
  // another user may have made our folder's name first. Such a folder (or link)
  // must never see a connection of ours; a folder of our own is used as it is.
  void PlantedFallbackFolderNeverReceivesOurCommandLine() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    struct Case {
      const char* what;
      // Makes the folder under `name`; returns the folder the planter listens in.
      std::function<QString(const QString& name, const QString& elsewhere)> plant;
      bool reused;
    };
    auto folder_with_mode = [](mode_t mode) {
      return [mode](const QString& name, const QString&) {
        ::mkdir(QFile::encodeName(name), 0700);
        ::chmod(QFile::encodeName(name), mode);
        return name;
      };
    };
    const Case cases[] = {
        {"link to a private folder",
         [](const QString& name, const QString& elsewhere) {
           QFile::link(elsewhere, name);
           return elsewhere;
         },
         false},
        {"folder others may enter", folder_with_mode(0755), false},
        {"folder others may write", folder_with_mode(0777), false},
        {"folder of another user",
         [](const QString& name, const QString&) -> QString {
           // Only root can give a folder away.
           if (::geteuid() != 0) return {};
           ::mkdir(QFile::encodeName(name), 0700);
           return ::chown(QFile::encodeName(name), 65534, 65534) == 0 ? name : QString();
         },
         false},
        {"our own private folder", folder_with_mode(0700), true},
        {"nothing there yet", [](const QString&, const QString&) { return QString(); }, true},
    };
    for (const Case& c : cases) {
      QTemporaryDir temp;
      QVERIFY(temp.isValid());
      qputenv("TMPDIR", QFile::encodeName(temp.path()));
      const QString name = temp.path() + QStringLiteral("/korvex-%1").arg(::getuid());
      const QString elsewhere = temp.path() + "/elsewhere";
      QVERIFY(QDir().mkpath(elsewhere));
      QFile::setPermissions(
          elsewhere, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
      const QString planted = c.plant(name, elsewhere);
      if (planted.isEmpty() && !c.reused) continue;  // this user cannot set the case up

      QLocalServer planter;
      if (!planted.isEmpty()) {
        planter.setSocketOptions(QLocalServer::WorldAccessOption);
        QVERIFY2(planter.listen(planted + "/Korvex_mutex"), c.what);
      }
      const QString path = SingleInstance::SocketPath("Korvex_mutex");
      const QString folder = QFileInfo(path).path();
      struct stat info {};
      QVERIFY2(::lstat(QFile::encodeName(folder), &info) == 0, c.what);
      QVERIFY2(S_ISDIR(info.st_mode) && info.st_uid == ::getuid(), c.what);
      QCOMPARE(info.st_mode & 07777, mode_t{0700});
      QCOMPARE(folder == name, c.reused);

      if (!planted.isEmpty() && !c.reused) {
        SingleInstance second;
        QVERIFY2(!second.HandOverOrListen("script.ivc", 500), c.what);
        QTest::qWait(50);
        QVERIFY2(!planter.hasPendingConnections(), c.what);
      }
    }
    qputenv("XDG_RUNTIME_DIR", runtime);
    if (tmpdir.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", tmpdir);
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
