#pragma once

// What the Live Update tests serve and unpack: a web server on 127.0.0.1,
// archives made with libarchive, and a key pair of the test's own.
#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <vector>

namespace korvex::testing {

struct ArchiveEntry {
  QString path;
  QByteArray content = {};
  unsigned type = AE_IFREG;  // 0: a hard link
  QString link = {};         // a symlink's target, or a hard link's name
};

// Serves fixed bodies by path, 404 for anything else, one request per connection.
class TinyWebServer : public QObject {
 public:
  TinyWebServer() {
    QVERIFY(server_.listen(QHostAddress::LocalHost));
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  QString Url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
  }
  void Serve(const QString& path, const QByteArray& body) { files_[path] = body; }
  void Forget(const QString& path) { files_.remove(path); }
  // Sent without Content-Length: the body ends when the connection does.
  void ServeUnsized(const QString& path, const QByteArray& body) {
    files_[path] = body;
    unsized_ << path;
  }
  // The connection is closed without an answer.
  void HangUp(const QString& path) { hang_up_ << path; }
  QStringList requested;

 private:
  void Answer(QTcpSocket* socket) {
    QByteArray& request = pending_[socket];
    request += socket->readAll();
    if (!request.contains("\r\n\r\n")) return;
    const QString path = QString::fromLatin1(request.split(' ').value(1));
    requested << path;
    pending_.remove(socket);
    if (hang_up_.contains(path)) {
      socket->abort();
      return;
    }
    const auto found = files_.constFind(path);
    const QByteArray body = found == files_.cend() ? QByteArray("not here") : found.value();
    socket->write(found == files_.cend() ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n");
    socket->write("Content-Type: application/octet-stream\r\nConnection: close\r\n");
    if (!unsized_.contains(path)) {
      socket->write("Content-Length: " + QByteArray::number(body.size()) + "\r\n");
    }
    socket->write("\r\n");
    socket->write(body);
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  QHash<QString, QByteArray> files_;
  QHash<QTcpSocket*, QByteArray> pending_;
  QSet<QString> unsized_, hang_up_;
};

// Accepts every connection and never says a word.
class SilentServer {
 public:
  SilentServer() { QVERIFY(server_.listen(QHostAddress::LocalHost)); }
  QString Url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
  }

 private:
  QTcpServer server_;
};

// An archive made with libarchive: a ZIP as a maker's release would be, or a
// tar, which also carries hard links and devices.
inline QByteArray MakeArchive(const QList<ArchiveEntry>& entries, bool zip_format = true) {
  std::vector<char> buffer(1 << 20);
  size_t used = 0;
  archive* zip = archive_write_new();
  if (zip_format) {
    archive_write_set_format_zip(zip);
  } else {
    archive_write_set_format_pax_restricted(zip);
  }
  archive_write_open_memory(zip, buffer.data(), buffer.size(), &used);
  for (const ArchiveEntry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.toUtf8().constData());
    const bool hard = e.type == 0;
    archive_entry_set_filetype(entry, hard ? AE_IFREG : e.type);
    archive_entry_set_perm(entry, e.type == AE_IFDIR ? 0755 : 0644);
    if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.link.toUtf8().constData());
    if (hard) archive_entry_set_hardlink(entry, e.link.toUtf8().constData());
    archive_entry_set_size(entry, e.type == AE_IFREG ? e.content.size() : 0);
    if (e.type == AE_IFCHR) archive_entry_set_rdev(entry, 0x0103);
    archive_write_header(zip, entry);
    if (e.type == AE_IFREG) archive_write_data(zip, e.content.constData(), e.content.size());
    archive_entry_free(entry);
  }
  archive_write_close(zip);
  archive_write_free(zip);
  return QByteArray(buffer.data(), static_cast<qsizetype>(used));
}

struct KeyPair {
  QByteArray public_key{crypto_sign_PUBLICKEYBYTES, '\0'};
  QByteArray secret_key{crypto_sign_SECRETKEYBYTES, '\0'};
  KeyPair() {
    QVERIFY(sodium_init() >= 0);
    crypto_sign_keypair(reinterpret_cast<uchar*>(public_key.data()),
                        reinterpret_cast<uchar*>(secret_key.data()));
  }
  QByteArray Sign(const QByteArray& bytes) const {
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<uchar*>(signature.data()), nullptr,
                         reinterpret_cast<const uchar*>(bytes.constData()),
                         static_cast<unsigned long long>(bytes.size()),
                         reinterpret_cast<const uchar*>(secret_key.constData()));
    return signature;
  }
};

}  // namespace korvex::testing

Q_DECLARE_METATYPE(korvex::testing::ArchiveEntry)
