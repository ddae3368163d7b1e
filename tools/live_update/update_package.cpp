/*
 * Decodes the public key, checks an archive's detached signature with libsodium and unpacks the
 * archive with libarchive. The three functions do not call one another: the unpacker looks at no
 * signature, so the caller has to verify before unpacking. Unpacking takes two passes over the
 * file: the first collects and judges the headers, the second writes the entries and compares each
 * path with the collected list. Failures come back as false, an empty key or an error text in the
 * result, not as exceptions.
 */
#include "tools/live_update/update_package.h"

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <memory>
#include <optional>
#include <vector>

namespace korvex {

// Accepts 64 hex digits, which give 32 bytes, with blanks around them allowed. The pattern is
// needed because QByteArray::fromHex skips characters that are not hex instead of failing.
// Anything else yields an empty array, which VerifyUpdateSignature() then refuses by its size.
QByteArray UpdatePublicKeyFromHex(const QString& hex) {
  const QByteArray digits = hex.trimmed().toLatin1();
  static const QRegularExpression kHex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
  if (!kHex.match(QString::fromLatin1(digits)).hasMatch()) return {};
  return QByteArray::fromHex(digits);
}

bool VerifyUpdateSignature(const QString& archive_path, const QString& signature_path,
                           const QByteArray& public_key) {
  // sodium_init() returns 1 when the library is already set up, so only a negative value counts as
  // failure.
  if (sodium_init() < 0 || public_key.size() != crypto_sign_PUBLICKEYBYTES) return false;
  QFile signature_file(signature_path);
  if (!signature_file.open(QIODevice::ReadOnly)) return false;
  // Asks for one byte more than a signature has, so that a longer file shows: with 64 expected, a
  // file of 70 bytes yields 65 and is refused, as is a short one.
  const QByteArray signature = signature_file.read(crypto_sign_BYTES + 1);
  if (signature.size() != crypto_sign_BYTES) return false;
  QFile archive(archive_path);
  if (!archive.open(QIODevice::ReadOnly)) return false;
  const qint64 size = archive.size();
  // Mapped rather than read: the archive may be large, and the check needs it whole.
  const uchar* bytes = size > 0 ? archive.map(0, size) : nullptr;
  // Covers an empty file, which cannot be mapped, and a mapping that failed. A read that comes up
  // short is refused below, so the check runs over the full size. The QFile must live until the
  // check returns, since destroying it removes the mapping.
  const QByteArray small = bytes == nullptr ? archive.readAll() : QByteArray();
  if (bytes == nullptr && small.size() != size) return false;
  const auto* message =
      bytes != nullptr ? bytes : reinterpret_cast<const uchar*>(small.constData());
  return crypto_sign_verify_detached(reinterpret_cast<const uchar*>(signature.constData()), message,
                                     static_cast<unsigned long long>(size),
                                     reinterpret_cast<const uchar*>(public_key.constData())) == 0;
}

namespace {

struct ReadCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
// Freeing a disk writer also closes it, and that is when libarchive applies the folder times it
// has put off.
struct WriteCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};
using Reader = std::unique_ptr<archive, ReadCloser>;

// Leaves the format and compression to libarchive's detection. On failure the reader is freed on
// return, and its error text with it, so callers get null and supply their own message.
Reader OpenArchive(const QString& path) {
  Reader reader(archive_read_new());
  archive_read_support_format_all(reader.get());
  archive_read_support_filter_all(reader.get());
  if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), 64 * 1024) !=
      ARCHIVE_OK) {
    return nullptr;
  }
  return reader;
}

// An entry's path split into its parts ("./a//b/" -> a, b); nullopt when it is
// absolute or climbs with "..".
std::optional<QStringList> SafeParts(const QString& path) {
  // An empty list and nullopt differ: "./" gives an empty list, meaning the update folder itself,
  // which both passes skip. A ".." is refused wherever it stands, so "a/../b" fails although it
  // would stay inside.
  if (path.isEmpty() || path.startsWith(u'/')) return std::nullopt;
  QStringList parts;
  for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
    if (part == QLatin1String("..")) return std::nullopt;
    if (part != QLatin1String(".")) parts << part;
  }
  return parts;
}

// True when one of the leading folders of `parts` (or, with `whole`, the path
// itself) is a link of the archive.
bool PassesLink(const QStringList& parts, const QSet<QString>& links, bool whole) {
  // For a/b/c this tests a and a/b, and with `whole` a/b/c too. An empty list tests nothing.
  const qsizetype n = whole ? parts.size() : parts.size() - 1;
  for (qsizetype i = 1; i <= n; ++i) {
    if (links.contains(parts.mid(0, i).join(u'/'))) return true;
  }
  return false;
}

// Where a link placed at `parts` and pointing at `target` leads, inside the
// folder; false when it leads out of it or through another link.
bool LinkStaysInside(const QStringList& parts, const QString& target, const QSet<QString>& links) {
  if (target.isEmpty() || target.startsWith(u'/')) return false;
  // A link's target counts from the folder that holds the link. For a link at a/b/l, "../c" goes
  // from a/b to a and ends at a/c; "../../../c" runs out of folders at the third step and is
  // refused. The work is on names alone, without touching the disk.
  QStringList resolved = parts.mid(0, parts.size() - 1);
  for (const QString& step : target.split(u'/', Qt::SkipEmptyParts)) {
    if (step == QLatin1String(".")) continue;
    if (step == QLatin1String("..")) {
      // Climbing out of a folder that is itself a link would leave the real path.
      if (resolved.isEmpty() || PassesLink(resolved, links, true)) return false;
      resolved.removeLast();
    } else {
      resolved << step;
    }
  }
  return true;
}

// What the first pass keeps of a header. The parts are already normalized by SafeParts(), and the
// two link targets stay null unless the entry is that kind of link; later tests rely on isNull().
struct Entry {
  QStringList parts;
  unsigned type = 0;
  QString symlink;
  QString hardlink;
};

QString Refused(const QString& path, const char* why) {
  return QStringLiteral("%1: %2").arg(path, QString::fromLatin1(why));
}

}  // namespace

UnpackResult UnpackUpdateArchive(const QString& archive_path, const QString& folder,
                                 const QStringList& reserved) {
  UnpackResult result;
  // First every header, so a bad entry anywhere refuses the archive before a
  // single file is written.
  std::vector<Entry> entries;
  QSet<QString> links;
  {
    Reader reader = OpenArchive(archive_path);
    if (!reader) {
      result.error = QStringLiteral("cannot read the archive");
      return result;
    }
    archive_entry* header = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader.get(), &header)) == ARCHIVE_OK) {
      const char* raw = archive_entry_pathname(header);
      const QString path = raw != nullptr ? QFile::decodeName(raw) : QString();
      const auto parts = SafeParts(path);
      if (!parts) {
        result.error = Refused(path, "absolute path or \"..\"");
        return result;
      }
      if (parts->isEmpty()) continue;  // "./" itself
      Entry entry{*parts, archive_entry_filetype(header), {}, {}};
      // A hard link is known by its target and not by its file type, so it is tested first and
      // skips the type checks.
      if (const char* target = archive_entry_hardlink(header)) {
        entry.hardlink = QFile::decodeName(target);
      } else if (entry.type == AE_IFLNK) {
        entry.symlink = QFile::decodeName(archive_entry_symlink(header));
        links.insert(parts->join(u'/'));
      } else if (entry.type != AE_IFREG && entry.type != AE_IFDIR) {
        result.error = Refused(path, "neither a file, a folder nor a link");
        return result;
      }
      entries.push_back(std::move(entry));
    }
    // The loop stops at whatever is not ARCHIVE_OK, so even a header read with a warning refuses
    // the archive here. The error text belongs to the reader and is copied before the reader goes.
    if (status != ARCHIVE_EOF) {
      result.error = QString::fromUtf8(archive_error_string(reader.get()));
      return result;
    }
  }
  QSet<QString> files;
  // A loop of its own because it needs the full set of links: a file listed before the link it
  // would pass through is caught as well.
  for (const Entry& entry : entries) {
    const QString path = entry.parts.join(u'/');
    if (PassesLink(entry.parts, links, false)) return {false, Refused(path, "inside a link"), {}};
    // Only the first part is compared: with "lib" reserved, lib/x is refused and a/lib is not.
    // SafeParts() lists that came out empty were dropped earlier, so first() has something to
    // return.
    if (reserved.contains(entry.parts.first())) return {false, Refused(path, "reserved name"), {}};
    if (!entry.symlink.isNull() && !LinkStaysInside(entry.parts, entry.symlink, links)) {
      return {false, Refused(path, "link out of the update folder"), {}};
    }
    if (!entry.hardlink.isNull()) {
      // Only to a file this archive wrote before it.
      const auto target = SafeParts(entry.hardlink);
      if (!target || !files.contains(target->join(u'/'))) {
        return {false, Refused(path, "hard link out of the update folder"), {}};
      }
    }
    // Hard links are not added, so one cannot point at another: with b linked to a, a link from c
    // to b is refused and one from c to a passes.
    if (entry.type == AE_IFREG && entry.hardlink.isNull()) files.insert(path);
  }

  // Then the same entries written, under the folder; libarchive's own guards stay on.
  Reader reader = OpenArchive(archive_path);
  // The reader is opened afresh because the first pass has run it to the end. ARCHIVE_EXTRACT_PERM
  // is not among the options, so file modes are subject to the umask.
  std::unique_ptr<archive, WriteCloser> writer(archive_write_disk_new());
  if (!reader || !writer) return {false, QStringLiteral("cannot read the archive"), {}};
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                   ARCHIVE_EXTRACT_SECURE_SYMLINKS);
  const QString base = QDir(folder).absolutePath() + u'/';
  archive_entry* header = nullptr;
  std::size_t index = 0;
  while (archive_read_next_header(reader.get(), &header) == ARCHIVE_OK) {
    const auto parts = SafeParts(QFile::decodeName(archive_entry_pathname(header)));
    // Has to skip just what the first pass skipped, or `index` would point at the wrong entry.
    if (!parts || parts->isEmpty()) continue;
    if (index >= entries.size() || entries[index].parts != *parts) {
      return {false, QStringLiteral("the archive changed while it was unpacked"), {}};
    }
    const Entry& entry = entries[index++];
    const QString relative = parts->join(u'/');
    // The disk writer takes a relative name from the process's current folder, so both the path
    // and a hard link's target are made absolute. A symbolic link's target stays as it is, being
    // relative to the link. The hard link's SafeParts() can be dereferenced because the first pass
    // refused those without a value.
    archive_entry_set_pathname(header, QFile::encodeName(base + relative).constData());
    if (!entry.hardlink.isNull()) {
      archive_entry_set_hardlink(
          header, QFile::encodeName(base + SafeParts(entry.hardlink)->join(u'/')).constData());
    }
    // libarchive's codes fall as they get worse, so this lets warnings through and stops at
    // failures. The result then carries the names finished so far.
    if (archive_write_header(writer.get(), header) < ARCHIVE_WARN) {
      return {false, QString::fromUtf8(archive_error_string(writer.get())), result.files};
    }
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int status = ARCHIVE_OK;
    // Each block comes with its offset, which is passed on so that holes in a sparse file stay in
    // place. An entry without data ends at once with ARCHIVE_EOF.
    while ((status = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
      if (archive_write_data_block(writer.get(), block, size, offset) < ARCHIVE_WARN) {
        return {false, QString::fromUtf8(archive_error_string(writer.get())), result.files};
      }
    }
    if (status != ARCHIVE_EOF || archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) {
      return {false, QString::fromUtf8(archive_error_string(reader.get())), result.files};
    }
    // Files and links are listed by their path relative to the folder; folders are created but
    // left out.
    if (entry.type != AE_IFDIR) result.files << relative;
  }
  result.ok = true;
  return result;
}

}  // namespace korvex
