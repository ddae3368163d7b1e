#include "editor/single_instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace korvex {

namespace {
// Framing: the command line in UTF-8 ended by a newline; the answer is "ok\n".
constexpr char kAck[] = "ok\n";
constexpr qint64 kMaxCommandLine = 64 * 1024;
}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), path_(SocketPath(name)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::SocketPath(const QString& name) {
  QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    // The shared temp folder lets anyone create this name first. Ours only when it
    // is a real folder of this user that nobody else may enter (mkdir makes it so,
    // and in a sticky temp folder nobody else can swap it afterwards); otherwise
    // a fresh private folder, which no later start finds: no hand-over, but no
    // command line of ours goes where another user can read it.
    const QString fixed = QDir::tempPath() + QStringLiteral("/korvex-%1").arg(getuid());
    const QByteArray local = QFile::encodeName(fixed);
    struct stat info {};
    const bool made = ::mkdir(local.constData(), 0700) == 0;
    const bool ours = made || (::lstat(local.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
                               info.st_uid == getuid() && (info.st_mode & 07777) == 0700);
    if (ours) {
      folder = fixed;
    } else {
      QByteArray fresh = local + "-XXXXXX";
      if (!::mkdtemp(fresh.data())) return {};
      folder = QFile::decodeName(fresh);
    }
  }
  return folder + u'/' + name;
}

bool SingleInstance::IsListening() const {
  return server_ && server_->isListening();
}

bool SingleInstance::HandOverOrListen(const QString& command_line, int timeout_ms) {
  {
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (socket.waitForConnected(timeout_ms)) {
      socket.write(command_line.toUtf8().replace('\n', ' ') + '\n');
      if (socket.waitForBytesWritten(timeout_ms)) {
        // The first instance answers once it has taken the text; one that hangs
        // never does, and we take its place.
        while (socket.bytesAvailable() < 3 && socket.waitForReadyRead(timeout_ms)) {
        }
        if (socket.readAll().startsWith(kAck)) return true;
      }
    }
  }
  // Without a socket we still run, only without the hand-over.
  Listen();
  return false;
}

bool SingleInstance::Listen() {
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A dead or hung first instance leaves its socket behind; take it over.
  QLocalServer::removeServer(path_);
  if (!server_->listen(path_)) return false;
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
  return true;
}

void SingleInstance::OnNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        // A command line is a path or two; anything longer is not ours.
        if (socket->bytesAvailable() > kMaxCommandLine) socket->abort();
        return;
      }
      const QString line = QString::fromUtf8(socket->readLine()).chopped(1);
      socket->write(kAck);
      socket->flush();
      emit CommandLineReceived(line);
    });
  }
}

}  // namespace korvex
