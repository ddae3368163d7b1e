/*
 * Walks a live update through its steps without any widgets: NextStep moves from the welcome to
 * the version check and then to the download, and the finished signal of one network reply starts
 * the work that follows it. The handlers share the step counter, the button flags and one slot for
 * each kind of reply; a slot is emptied when its reply finishes or is dropped, so a later
 * StopArchive or Cancel leaves that reply alone. Install needs downloaded_, which is set once
 * archive and signature are both on disk, and StartReplacement takes the script Install wrote.
 */
#include "tools/live_update/update_wizard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTime>

#include "core/version.h"
#include "tools/live_update/update_package.h"
#include "ui_common/settings.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

namespace lu = live_update;

// A configuration line is short; a server sending more is not ours.
constexpr qint64 kMostConfigBytes = 64 * 1024;
// Well above the 64 bytes of a raw signature: a body of 1024 bytes still passes this check, 1025
// stops the download.
constexpr qint64 kMostSignatureBytes = 1024;
// What the network may hold of the archive before it is written out.
constexpr qint64 kArchiveBufferBytes = 1024 * 1024;
// Added to the archive's address for the request and to its path on disk, so Install can rebuild
// the signature's path from downloaded_ alone.
const char kSignatureSuffix[] = ".sig";

// The live_update functions work on std::string; both helpers convert as UTF-8, so paths and names
// outside ASCII survive the round trip.
std::string Std(const QString& text) {
  return text.toStdString();
}
QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

// Needs a running QCoreApplication, which supplies the folder and file name. Trimming turns an
// address of blanks into an empty one, which CheckVersion treats as unset.
UpdateTarget UpdateTarget::ThisProgram(const QString& config_url, const QByteArray& public_key) {
  UpdateTarget target;
  target.config_url = config_url.trimmed();
  target.program_folder = QCoreApplication::applicationDirPath();
  target.executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  target.current_version = QString::fromLatin1(kVersion);
  target.public_key = public_key;
  return target;
}

// The progress texts are looked up once here and handed to the live_update functions later, so
// those need no access to the string table.
UpdateWizard::UpdateWizard(UpdateTarget target, QObject* parent)
    : QObject(parent), target_(std::move(target)), network_(new QNetworkAccessManager(this)) {
  progress_texts_.kb_of = Std(Txt(txt::kKbOf));
  progress_texts_.kb_downloaded = Std(Txt(txt::kKbDownloaded));
  progress_texts_.mb_of = Std(Txt(txt::kMbOf));
  progress_texts_.mb_downloaded = Std(Txt(txt::kMbDownloaded));
  progress_texts_.download_of = Std(Txt(txt::kDownloadOf));
  progress_texts_.kb_complete = Std(Txt(txt::kKbComplete));
  progress_texts_.mb_complete = Std(Txt(txt::kMbComplete));
  // Redirects are followed only where they stay as safe (never https to http).
  network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  // A server that accepts and then stays silent must not hold the check forever.
  network_->setTransferTimeout(target_.limits.idle_timeout_ms);
}

// Replies are disconnected and stopped while the members their handlers use still exist.
UpdateWizard::~UpdateWizard() {
  for (QPointer<QNetworkReply>* reply : {&config_reply_, &archive_reply_, &signature_reply_}) {
    Drop(*reply);
  }
}

// Ask before calling Cancel: it sets closed_ and clears cancel_enabled_, and from then on the
// answer is false even with a finished download.
bool UpdateWizard::IsUpdateReady() const {
  return !closed_ && finish_ && cancel_enabled_ && !downloaded_.isEmpty();
}

// A silent start-up check must not pull the focus, so the request is swallowed while auto_check_
// is set.
void UpdateWizard::Want(Focus focus) {
  if (!auto_check_) emit FocusWanted(focus);
}

// Next is disabled before the step's work starts, so a second press does nothing. OnConfigFinished
// alone enables it again, after finding an installable newer version; a failed check therefore
// leaves just Cancel.
void UpdateWizard::NextStep() {
  if (closed_ || !next_enabled_ || step_ >= 2) return;
  next_enabled_ = false;
  ++step_;
  emit Changed();
  Want(Focus::kCancel);
  if (step_ == 1) {
    CheckVersion();
  } else {
    DownloadArchive();
  }
}

// Serves both Cancel and Finish. With downloaded_ empty the partial archive is deleted; once it is
// set, the archive stays on disk and its path goes out with CloseRequest. Setting closed_ first
// makes a repeated call, even from a slot of these signals, return at once.
void UpdateWizard::Cancel() {
  if (closed_ || !cancel_enabled_) return;
  cancel_enabled_ = false;
  closed_ = true;
  for (QPointer<QNetworkReply>* reply : {&config_reply_, &archive_reply_, &signature_reply_}) {
    Drop(*reply);
  }
  // A download cut short leaves nothing behind.
  if (archive_file_ && downloaded_.isEmpty()) archive_file_->remove();
  archive_file_.reset();
  emit Changed();
  emit CloseRequest(downloaded_);
}

QNetworkReply* UpdateWizard::Get(const QString& url) {
  QNetworkRequest request{QUrl(url)};
  // Always the server's current file, never a cached copy.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setRawHeader("Cache-Control", "no-cache");
  return network_->get(request);
}

// Empties the slot but leaves the reply usable until control returns to the event loop, so a
// handler can still read its body and error. A StopArchive later in that handler finds the slot
// empty and does not abort the finished reply.
QNetworkReply* UpdateWizard::Take(QPointer<QNetworkReply>& slot) {
  QNetworkReply* reply = slot;
  slot = nullptr;
  if (reply != nullptr) reply->deleteLater();
  return reply;
}

void UpdateWizard::Drop(QPointer<QNetworkReply>& reply) {
  if (!reply) return;
  // Disconnecting comes first because abort emits finished at once, which would run the finished
  // handler on a reply we are giving up. deleteLater is needed since Drop is also called from the
  // reply's own signals.
  reply->disconnect(this);
  reply->abort();
  reply->deleteLater();
  reply = nullptr;
}

QString UpdateWizard::HostErrorText() {
  return Txt(txt::kUpdateHostError);
}

QString UpdateWizard::NotSavedText(const QString& path) {
  return Txt(txt::kFileNotSaved) + u'\n' + QDir::toNativeSeparators(path);
}

QString UpdateWizard::NotVerifiedText() {
  return Txt(txt::kUpdateNotVerified);
}

void UpdateWizard::ShowHostError() {
  ShowFailure(HostErrorText());
}

// In step 1 a failure also answers the version check with false; in step 2 that answer was given
// before the download began, so just the text changes.
void UpdateWizard::ShowFailure(const QString& line) {
  (step_ == 2 ? download_progress_ : check_progress_) = line;
  emit Changed();
  if (step_ == 1) emit UpdateAvailable(false);
}

// Can be called at any point of step 3: an empty reply slot or a missing file is skipped. The
// QFile object itself is kept, so its name can still be asked for afterwards.
void UpdateWizard::StopArchive(const QString& line) {
  Drop(archive_reply_);
  Drop(signature_reply_);
  if (archive_file_) {
    archive_file_->close();
    archive_file_->remove();
  }
  QDir().rmdir(update_folder_);  // only when empty
  ShowFailure(line);
}

// --- Step 2: the configuration line ------------------------------------------------

void UpdateWizard::CheckVersion() {
  if (target_.config_url.isEmpty()) {
    // The silent start-up check has nothing to say about an unset address.
    if (!auto_check_) {
      emit Failed(Txt(txt::kNoConfigUrl));
    }
    // The answer goes out before Cancel raises CloseRequest, so a listener hears the result of the
    // check before the wizard closes.
    emit UpdateAvailable(false);
    Cancel();
    return;
  }
  // No request is made for such an address; the number in the message is Qt's own code for an
  // unknown protocol, 301.
  if (!lu::IsWebAddress(Std(target_.config_url))) {
    if (!auto_check_) {
      emit Failed(Txt(txt::kError) + QString::number(QNetworkReply::ProtocolUnknownError) +
                  Txt(txt::kInCallToBeginDownload) + u'\n' + Txt(txt::kErrorDescription) +
                  Txt(txt::kOnlyWebAddresses) + u'.');
    }
    emit UpdateAvailable(false);
    Cancel();
    return;
  }
  config_reply_ = Get(target_.config_url);
  connect(config_reply_, &QNetworkReply::downloadProgress, this, [this](qint64 read, qint64 total) {
    // Stops an oversized reply while it is still arriving. Drop has disconnected it, so
    // OnConfigFinished does not run as well.
    if (read > kMostConfigBytes) {
      Drop(config_reply_);
      ShowHostError();
      return;
    }
    // Qt reports a total of -1 when the server declares no size; it is shown as 0, for example
    // "120 / 0".
    check_progress_ = QString::number(read) + QStringLiteral(" / ") +
                      QString::number(std::max<qint64>(total, 0)) + Txt(txt::kConfigBytesRetrieved);
    emit Changed();
  });
  connect(config_reply_, &QNetworkReply::finished, this, &UpdateWizard::OnConfigFinished);
}

void UpdateWizard::OnConfigFinished() {
  QNetworkReply* reply = Take(config_reply_);
  if (reply == nullptr) return;
  // The body of an error page is not parsed: on a network error the parser gets an empty array
  // instead.
  const QByteArray body =
      reply->error() == QNetworkReply::NoError ? reply->read(kMostConfigBytes) : QByteArray();
  const auto config = lu::ParseUpdateConfig(body.toStdString());
  if (!config) {
    ShowHostError();
    return;
  }
  config_ = *config;
  // Ends in a slash, so file names are appended to it directly in DownloadArchive and Install.
  update_folder_ = target_.program_folder + u'/' + Txt(txt::kUpdatesFolder) + u'/';
  version_text_ = Txt(txt::kYourVersion) + target_.current_version + Txt(txt::kNewestVersion) +
                  Q(config_.version);
  const bool newer = lu::IsNewerVersion(Std(target_.current_version), config_.version);
  // An installed copy is the package manager's to replace, not ours, even for root.
  const bool installable = newer && IsPortableCopy(target_.program_folder, target_.executable);
  if (installable) {
    availability_text_ = Txt(txt::kUpdateAvailable);
  } else if (newer) {
    availability_text_ = Txt(txt::kUpdateByPackageManager);
  } else {
    availability_text_ = Txt(txt::kNoUpdate);
  }
  next_enabled_ = installable;
  emit Changed();
  Want(installable ? Focus::kNext : Focus::kCancel);
  // Reports newer, not installable: a newer version for a copy that is not portable sends true
  // although Next stays disabled and the focus goes to Cancel.
  emit UpdateAvailable(newer);
}

// --- Step 3: the archive and its signature ------------------------------------------

void UpdateWizard::DownloadArchive() {
  QDir folder(update_folder_);
  // Whatever an earlier run left here goes: only this download is installed.
  folder.removeRecursively();
  QDir().mkpath(update_folder_);
  // An archive beside the program is kept under a second name: for an executable "tool",
  // "tool.zip" becomes "tool_.zip". The previous "tool_.zip" is removed first because
  // QFile::rename does not overwrite.
  const QString old_zip =
      target_.program_folder + u'/' + target_.executable + QStringLiteral(".zip");
  if (QFile::exists(old_zip)) {
    const QString kept =
        target_.program_folder + u'/' + target_.executable + QStringLiteral("_.zip");
    QFile::remove(kept);
    QFile::rename(old_zip, kept);
  }
  const QString destination = update_folder_ + Q(config_.archive_name);
  download_text_ =
      Txt(txt::kDownloadingUpdateFor).replace(QStringLiteral("$n"), u'\n' + Q(config_.product));
  // Shortened for display; the file is opened under the full path in destination.
  destination_text_ = Q(lu::ShortenDestination(Std(destination)));
  download_progress_.clear();
  emit Changed();

  archive_file_ = std::make_unique<QFile>(destination);
  if (!archive_file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    // Without the file object StopArchive has nothing to close or remove, and goes on to the empty
    // folder and the message.
    archive_file_.reset();
    StopArchive(NotSavedText(destination));
    return;
  }
  archive_reply_ = Get(Q(config_.url));
  // Streamed to the file: the network keeps no more than this in memory.
  archive_reply_->setReadBufferSize(kArchiveBufferBytes);
  connect(archive_reply_, &QNetworkReply::readyRead, this, [this] {
    const QByteArray bytes = archive_reply_->readAll();
    // Counts the bytes on hand before writing them, so the file does not grow past the cap even
    // when the server declared no size. With the default limit, 268435456 bytes pass and one more
    // is refused.
    if (archive_file_->size() + bytes.size() > target_.limits.most_archive_bytes) {
      StopArchive(TooLargeText());
    } else if (archive_file_->write(bytes) != bytes.size()) {
      StopArchive(NotSavedText(archive_file_->fileName()));
    }
  });
  connect(archive_reply_, &QNetworkReply::downloadProgress, this,
          [this](qint64 read, qint64 total) {
            // A declared size over the cap is refused before its bytes arrive.
            if (total > target_.limits.most_archive_bytes) {
              StopArchive(TooLargeText());
              return;
            }
            // An undeclared size arrives as -1 and leaves expected_ as it was; OnArchiveFinished
            // later puts the real size there.
            if (total > 0) expected_ = total;
            download_progress_ = Q(lu::DownloadProgressText(read, total, progress_texts_));
            emit Changed();
          });
  connect(archive_reply_, &QNetworkReply::finished, this, &UpdateWizard::OnArchiveFinished);
}

// Shows the cap in megabytes with at most six significant digits and no trailing zeros.
QString UpdateWizard::TooLargeText() const {
  return Txt(txt::kUpdateTooLarge)
      .replace(QStringLiteral("$s"),
               QString::number(static_cast<double>(target_.limits.most_archive_bytes) /
                                   static_cast<double>(lu::kMegabyte),
                               'g', 6));
}

void UpdateWizard::OnArchiveFinished() {
  QNetworkReply* reply = Take(archive_reply_);
  if (reply == nullptr) return;
  // Bytes may remain that no readyRead has delivered; they pass the same cap before being written.
  const QByteArray rest = reply->readAll();
  if (archive_file_->size() + rest.size() > target_.limits.most_archive_bytes) {
    StopArchive(TooLargeText());
    return;
  }
  // The flush is part of the test because write may just fill QFile's buffer, and a full disk can
  // show up when that is emptied.
  const bool written = archive_file_->write(rest) == rest.size() && archive_file_->flush();
  const qint64 size = archive_file_->size();
  archive_file_->close();
  // Tested before the write result, so a broken transfer or an empty archive is blamed on the host
  // and not on the disk.
  if (reply->error() != QNetworkReply::NoError || size == 0) {
    StopArchive(HostErrorText());
    return;
  }
  if (!written) {
    StopArchive(NotSavedText(archive_file_->fileName()));
    return;
  }
  expected_ = size;
  signature_reply_ = Get(Q(config_.url) + QLatin1String(kSignatureSuffix));
  connect(signature_reply_, &QNetworkReply::downloadProgress, this, [this](qint64 read, qint64) {
    // No signature is this long: whatever the server sends, it is not ours.
    if (read > kMostSignatureBytes) StopArchive(NotVerifiedText());
  });
  connect(signature_reply_, &QNetworkReply::finished, this, &UpdateWizard::OnSignatureFinished);
}

void UpdateWizard::OnSignatureFinished() {
  QNetworkReply* reply = Take(signature_reply_);
  if (reply == nullptr) return;
  const QByteArray signature = reply->readAll();
  if (reply->error() != QNetworkReply::NoError || signature.isEmpty()) {
    // A server that answered without a signature (404, an empty file) leaves
    // the archive unverifiable; only a failed connection is the host's error.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() ||
                          reply->error() == QNetworkReply::NoError;
    StopArchive(answered ? NotVerifiedText() : HostErrorText());
    return;
  }
  QFile file(archive_file_->fileName() + QLatin1String(kSignatureSuffix));
  if (!file.open(QIODevice::WriteOnly) || file.write(signature) != signature.size()) {
    // StopArchive removes the archive but not this file, and a leftover would keep rmdir from
    // removing the folder.
    file.remove();
    StopArchive(NotSavedText(file.fileName()));
    return;
  }
  file.close();
  // From here the download counts as complete and Cancel acts as Finish. Nothing has been verified
  // yet; that happens in Install.
  downloaded_ = archive_file_->fileName();
  download_progress_ = Q(lu::DownloadCompleteText(expected_, progress_texts_));
  finish_ = true;
  emit Changed();
  Want(Focus::kCancel);
}

// --- Finish: verification and staging ----------------------------------------------

UpdateWizard::InstallResult UpdateWizard::Install() {
  const QString archive = downloaded_;
  const QString signature = archive + QLatin1String(kSignatureSuffix);
  const QString not_verified = NotVerifiedText();
  if (archive.isEmpty() || !VerifyUpdateSignature(archive, signature, target_.public_key)) {
    QFile::remove(archive);
    QFile::remove(signature);
    return {false, not_verified, {}};
  }
  // Keeps an archive entry from overwriting the archive being read or its signature, which lie in
  // the same folder.
  const QStringList reserved = {QFileInfo(archive).fileName(), QFileInfo(signature).fileName()};
  const UnpackResult unpacked = UnpackUpdateArchive(archive, update_folder_, reserved);
  if (!unpacked.ok) {
    // A signed archive we still refuse to unpack: nothing of it stays.
    QDir(update_folder_).removeRecursively();
    return {false, not_verified, {}};
  }

  lu::ReplacementPlan plan;
  plan.pid = QCoreApplication::applicationPid();
  // Absolute paths keep the script independent of the folder it is started in.
  plan.program_folder = Std(QDir(target_.program_folder).absolutePath());
  plan.update_folder = Std(QDir(update_folder_).absolutePath());
  plan.executable = Std(target_.executable);
  const QString staged = target_.executable + QLatin1String(lu::kNewSuffix.data());
  // The executable is listed under its staged name, other files under their own. The match is on
  // the whole relative path, so a file of the same name in a subfolder is not renamed.
  for (const QString& file : unpacked.files) {
    if (file == target_.executable) {
      QFile::remove(update_folder_ + staged);
      QFile::rename(update_folder_ + file, update_folder_ + staged);
      plan.files.push_back(Std(staged));
    } else {
      plan.files.push_back(Std(file));
    }
  }

  QDir program(target_.program_folder);
  // entryList returns a finished list, so deleting scripts inside the loop does not disturb it.
  for (const QString& old : program.entryList({QString::fromLatin1(lu::kScriptPrefix.data()) +
                                               u'*' + QLatin1String(lu::kScriptSuffix.data())},
                                              QDir::Files)) {
    program.remove(old);
  }
  const QTime now = QTime::currentTime();
  const char letter = static_cast<char>('a' + QRandomGenerator::global()->bounded(25));
  const QString script = program.filePath(
      Q(lu::ReplacementScriptName(now.hour(), now.minute(), now.second(), letter)));
  QFile file(script);
  const QByteArray text = QByteArray::fromStdString(lu::ReplacementScriptText(plan));
  // A script cut short must not stay where it could be run, so it is removed on failure.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
    file.remove();
    return {false, Txt(txt::kFileNotSaved) + u'\n' + script, {}};
  }
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return {true, {}, script};
}

// True means the process was started, not that the replacement succeeded. Where setsid is not
// installed, the shell is started directly.
bool UpdateWizard::StartReplacement(const QString& script) const {
  // A session of its own, so the script outlives this program and its terminal.
  const QString setsid = QStandardPaths::findExecutable(QStringLiteral("setsid"));
  const QString shell = QStringLiteral("/bin/sh");
  return setsid.isEmpty()
             ? QProcess::startDetached(shell, {script}, target_.program_folder)
             : QProcess::startDetached(setsid, {shell, script}, target_.program_folder);
}

}  // namespace korvex
