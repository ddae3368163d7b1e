// korvex-update-sign: the maker's side of Live Update. Makes the key pair whose
// public half is built into Korvex, and signs each update archive with the
// secret half. Not installed: the secret key never leaves the maker's machine.
//
//   korvex-update-sign keygen SECRET-KEY-FILE     prints the public key
//   korvex-update-sign sign SECRET-KEY-FILE ARCHIVE   writes ARCHIVE.sig
//   korvex-update-sign verify PUBLIC-KEY ARCHIVE      checks ARCHIVE.sig
#include <sodium.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Returns 1 so that a command can report and leave in one statement; main keeps 2 for a wrong
// command line.
int Fail(const std::string& message) {
  std::fprintf(stderr, "korvex-update-sign: %s\n", message.c_str());
  return 1;
}

// An empty file counts as read and leaves out empty, so callers check the size where it matters.
bool ReadFile(const std::string& path, Bytes& out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// Replaces an existing file. A failed open needs no test of its own: the stream stays in its
// failed state, write does nothing, and the result is false.
bool WriteFile(const std::string& path, const void* data, std::size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Flushing here brings errors such as a full disk into the return value; the destructor would
  // flush too, but could not report them.
  return static_cast<bool>(file.flush());
}

// sodium_bin2hex writes two digits per byte and a closing NUL, so 32 bytes need room for 65
// characters; pop_back then drops the NUL and leaves 64.
std::string Hex(const unsigned char* data, std::size_t size) {
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), data, size);
  hex.pop_back();
  return hex;
}

// Accepts exactly size bytes of hexadecimal. Trailing spaces and line ends are cut first, because
// Keygen ends the key file with a newline; leading ones make the text fail.
bool FromHex(std::string text, Bytes& out, std::size_t size) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  out.assign(size, 0);
  std::size_t length = 0;
  return text.size() == size * 2 &&
         sodium_hex2bin(out.data(), size, text.data(), text.size(), nullptr, &length, nullptr) ==
             0 &&
         length == size;
}

// Refuses an existing file, since overwriting it would lose the earlier secret key. The public key
// goes to stdout alone and the hint to stderr, so the output can be captured as it is.
int Keygen(const std::string& key_path) {
  if (std::filesystem::exists(key_path)) return Fail(key_path + " exists; not overwritten");
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(public_key, secret_key);
  const std::string secret = Hex(secret_key, sizeof secret_key) + "\n";
  // Comes after Hex, which still reads the key. A compiler may drop a plain memset of an array
  // that is not used again, but not this call.
  sodium_memzero(secret_key, sizeof secret_key);
  // Set before the file is created, so that it never exists with wider permissions: the usual 0666
  // becomes 0600. The mask belongs to the whole process and is put back before the result is
  // looked at.
  const mode_t old_mask = ::umask(077);  // the secret key is for its owner's eyes only
  const bool written = WriteFile(key_path, secret.data(), secret.size());
  ::umask(old_mask);
  if (!written) return Fail("cannot write " + key_path);
  std::printf("%s\n", Hex(public_key, sizeof public_key).c_str());
  std::fprintf(stderr,
               "Build Korvex with -DKORVEX_UPDATE_PUBLIC_KEY=<the line above>; keep %s secret.\n",
               key_path.c_str());
  return 0;
}

int Sign(const std::string& key_path, const std::string& archive_path) {
  Bytes key_text, secret_key, archive;
  if (!ReadFile(key_path, key_text) || !FromHex(std::string(key_text.begin(), key_text.end()),
                                                secret_key, crypto_sign_SECRETKEYBYTES)) {
    return Fail("cannot read a secret key from " + key_path);
  }
  if (!ReadFile(archive_path, archive)) return Fail("cannot read " + archive_path);
  unsigned char signature[crypto_sign_BYTES];
  // The signature covers the archive's full contents, held in memory. Its length is fixed at
  // crypto_sign_BYTES, so the length output is not asked for.
  crypto_sign_detached(signature, nullptr, archive.data(), archive.size(), secret_key.data());
  sodium_memzero(secret_key.data(), secret_key.size());
  if (!WriteFile(archive_path + ".sig", signature, sizeof signature)) {
    return Fail("cannot write " + archive_path + ".sig");
  }
  return 0;
}

int Verify(const std::string& public_hex, const std::string& archive_path) {
  Bytes public_key, archive, signature;
  if (!FromHex(public_hex, public_key, crypto_sign_PUBLICKEYBYTES)) {
    return Fail("a public key is 64 hexadecimal digits");
  }
  if (!ReadFile(archive_path, archive) || !ReadFile(archive_path + ".sig", signature)) {
    return Fail("cannot read " + archive_path + " and its .sig");
  }
  // The size is tested first because the verify call takes no signature length and reads
  // crypto_sign_BYTES bytes regardless.
  if (signature.size() != crypto_sign_BYTES ||
      crypto_sign_verify_detached(signature.data(), archive.data(), archive.size(),
                                  public_key.data()) != 0) {
    return Fail(archive_path + ": signature does not match");
  }
  std::printf("%s: good signature\n", archive_path.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Must run before any other libsodium call. A negative result is failure; 1 merely means that it
  // was already initialised.
  if (sodium_init() < 0) return Fail("libsodium cannot start");
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "keygen") return Keygen(args[1]);
  if (args.size() == 3 && args[0] == "sign") return Sign(args[1], args[2]);
  if (args.size() == 3 && args[0] == "verify") return Verify(args[1], args[2]);
  std::fprintf(stderr,
               "usage: korvex-update-sign keygen SECRET-KEY-FILE\n"
               "       korvex-update-sign sign SECRET-KEY-FILE ARCHIVE\n"
               "       korvex-update-sign verify PUBLIC-KEY ARCHIVE\n");
  return 2;
}
