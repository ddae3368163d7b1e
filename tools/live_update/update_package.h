#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The downloaded update archive: its detached Ed25519 signature, checked
// before anything is unpacked, and an unpacking that keeps every entry inside
// the update folder.
namespace korvex {

inline constexpr int kUpdatePublicKeyBytes = 32;
inline constexpr int kUpdateSignatureBytes = 64;

// A public key from its 64 hexadecimal digits; empty when malformed.
QByteArray UpdatePublicKeyFromHex(const QString& hex);
// True when `signature_path` holds a valid signature of the file at
// `archive_path` by the holder of `public_key`'s secret key.
bool VerifyUpdateSignature(const QString& archive_path, const QString& signature_path,
                           const QByteArray& public_key);

struct UnpackResult {
  bool ok = false;
  QString error;      // why the archive was refused (English, for the log)
  QStringList files;  // regular files written, relative, '/'-separated
};
// Unpacks a ZIP (or any archive libarchive reads) into `folder`. Every entry
// is checked first: an absolute path, a ".." part, a path through a link of
// the archive, a link that points outside the folder, a hard link to anything
// but a file the archive holds before it, or a device or pipe refuses the whole
// archive before anything is written. Top-level names in `reserved` (the archive itself) are
// refused too.
UnpackResult UnpackUpdateArchive(const QString& archive_path, const QString& folder,
                                 const QStringList& reserved = {});

}  // namespace korvex
