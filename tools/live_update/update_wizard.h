#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/live_update.h"

class QNetworkAccessManager;
class QNetworkReply;

// vcUpdate: the three steps of Live Update without their widgets. Step 1
// welcomes, step 2 reads the server's configuration line and compares
// versions, step 3 downloads the archive and its signature into the update
// folder. Finish hands the archive to Install, which verifies, unpacks and
// stages it and writes the script that replaces the program after it ends.
namespace korvex {

// How long a silent server is waited for and how large an archive may be.
struct UpdateLimits {
  int idle_timeout_ms = 15'000;  // connecting, or waiting for the next byte
  qint64 most_archive_bytes = 256LL * 1024 * 1024;
};

// What the wizard updates and how it knows a genuine archive.
struct UpdateTarget {
  QString config_url;       // [LiveUpdate] ConfigFileURL
  QString program_folder;   // the folder the new files go to
  QString executable;       // the program's file name in it
  QString current_version;  // "major.minor.revision"
  QByteArray public_key;    // Ed25519, 32 bytes
  UpdateLimits limits = {};

  // This program: its folder, file name and version.
  static UpdateTarget ThisProgram(const QString& config_url, const QByteArray& public_key);
};

class UpdateWizard : public QObject {
  Q_OBJECT
 public:
  enum class Focus { kNone, kNext, kCancel };

  explicit UpdateWizard(UpdateTarget target, QObject* parent = nullptr);
  ~UpdateWizard() override;

  const QString& ConfigFileURL() const { return target_.config_url; }
  bool AutoCheck() const { return auto_check_; }
  void SetAutoCheck(bool on) { auto_check_ = on; }

  // The step counter: 0, 1 or 2.
  int Step() const { return step_; }
  // Same as pressing "Next >>": nothing while the button is disabled.
  void NextStep();
  // Cancel or Finish: the button is disabled and CloseRequest raised.
  void Cancel();
  // A download has completed and the cancel button reads "Finish".
  bool IsUpdateReady() const;

  bool NextEnabled() const { return next_enabled_; }
  bool CancelEnabled() const { return cancel_enabled_; }
  bool CancelIsFinish() const { return finish_; }
  // The current step's progress line.
  const QString& ProgressText() const { return step_ == 2 ? download_progress_ : check_progress_; }
  const QString& VersionText() const { return version_text_; }
  const QString& AvailabilityText() const { return availability_text_; }
  const QString& DownloadText() const { return download_text_; }
  const QString& DestinationText() const { return destination_text_; }
  const QString& DownloadedFile() const { return downloaded_; }
  const QString& UpdateFolder() const { return update_folder_; }

  struct InstallResult {
    bool ok = false;
    QString message;  // for the user, when not ok
    QString script;   // the replacement script, when ok
  };
  // After Finish: checks the archive's signature (a failure deletes it),
  // unpacks it into the update folder, stages the executable as ".new" and
  // writes the replacement script into the program folder. Nothing in the
  // program folder but old scripts changes here.
  InstallResult Install();
  // Starts the script in a session of its own, in the program folder.
  bool StartReplacement(const QString& script) const;

 signals:
  // Any text, button or step changed.
  void Changed();
  void FocusWanted(korvex::UpdateWizard::Focus focus);
  void UpdateAvailable(bool available);
  // Cancel or Finish; the downloaded archive, or empty.
  void CloseRequest(const QString& downloaded);
  // A message for a box (error icon); the wizard then closes as by Cancel.
  void Failed(const QString& message);

 private:
  void CheckVersion();
  void DownloadArchive();
  void OnConfigFinished();
  void OnArchiveFinished();
  void OnSignatureFinished();
  void ShowHostError();
  static QString HostErrorText();
  static QString NotVerifiedText();
  QString TooLargeText() const;
  // The download folder could not take the file (full, read-only): the
  // host is not to blame.
  static QString NotSavedText(const QString& path);
  // The current step ends with `line` as its progress text.
  void ShowFailure(const QString& line);
  // The archive download stopped: the partial file goes, and `line` says why.
  void StopArchive(const QString& line);
  QNetworkReply* Get(const QString& url);
  // A finished reply out of its slot, deleted once the event loop is back.
  static QNetworkReply* Take(QPointer<QNetworkReply>& slot);
  // A running reply stopped and forgotten.
  void Drop(QPointer<QNetworkReply>& reply);
  void Want(Focus focus);

  UpdateTarget target_;
  bool auto_check_ = false;
  int step_ = 0;
  bool next_enabled_ = true;
  bool cancel_enabled_ = true;
  bool finish_ = false;
  bool closed_ = false;
  QString check_progress_, download_progress_;
  QString version_text_, availability_text_, download_text_, destination_text_;
  QString update_folder_, downloaded_;
  live_update::UpdateConfig config_;
  live_update::ProgressTexts progress_texts_;
  std::int64_t expected_ = -1;

  QNetworkAccessManager* network_ = nullptr;
  QPointer<QNetworkReply> config_reply_, archive_reply_, signature_reply_;
  std::unique_ptr<QFile> archive_file_;
};

}  // namespace korvex
