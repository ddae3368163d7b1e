#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running editor per user: the first instance listens on a local socket in
// a folder only this user can reach; a later start hands its command line over
// and ends. A first instance that died, or hangs without answering, is taken
// over by the next start.
namespace korvex {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // `name` tells programs (and tests) apart; the editor uses "Korvex".
  explicit SingleInstance(const QString& name = QStringLiteral("Korvex_mutex"),
                          QObject* parent = nullptr);
  ~SingleInstance() override;

  // The socket path: $XDG_RUNTIME_DIR, else a private folder in the temp folder
  // (empty when none can be made: then there is no hand-over).
  static QString SocketPath(const QString& name);

  // True when another instance took `command_line` (this process should end).
  // Otherwise this process becomes the first instance and starts listening.
  bool HandOverOrListen(const QString& command_line, int timeout_ms = 3000);
  bool IsListening() const;

 signals:
  // A later start handed over its (normalized) command line.
  void CommandLineReceived(const QString& command_line);

 private:
  bool Listen();
  void OnNewConnection();

  QString path_;
  QLocalServer* server_ = nullptr;
};

}  // namespace korvex
