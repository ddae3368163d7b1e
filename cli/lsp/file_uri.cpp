/*
 * Converts between file URIs and local paths, one byte at a time. PathFromFileUri accepts an empty
 * host or "localhost", drops a query or fragment and decodes the percent escapes; FileUriFromPath
 * escapes every byte outside a small plain set.
 */
#include "cli/lsp/file_uri.h"

#include <cctype>

namespace korvex::lsp {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only `text` is lowered, so the prefix has to be given in lower case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> PathFromFileUri(std::string_view uri) {
  if (!StartsWithIgnoringCase(uri, "file://")) return std::nullopt;
  uri.remove_prefix(7);
  const std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = uri.substr(0, slash);
  // The length test turns the prefix test into a comparison of the whole name, so "localhost2" is
  // refused.
  if (!host.empty() && !(host.size() == 9 && StartsWithIgnoringCase(host, "localhost")))
    return std::nullopt;
  uri.remove_prefix(slash);
  // Cut before decoding, so an escaped "%3F" stays in the path as a question mark.
  uri = uri.substr(0, uri.find_first_of("?#"));
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    char c = uri[i];
    // "%20" gives 2 * 16 + 0 = 32, a space. A "%" without two hexadecimal digits after it is kept
    // as it stands.
    if (c == '%' && i + 2 < uri.size() && HexValue(uri[i + 1]) >= 0 && HexValue(uri[i + 2]) >= 0) {
      c = static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
      i += 2;
    }
    // A zero byte would end the path early in calls that take C strings.
    if (c == '\0') return std::nullopt;
    path.push_back(c);
  }
  return path;
}

std::string FileUriFromPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri.push_back(c);
    } else {
      uri.push_back('%');
      // Needs the unsigned byte: E9 gives 14 and 9, so "%E9", where a negative char would index
      // outside the table.
      uri.push_back(kHex[byte >> 4]);
      uri.push_back(kHex[byte & 15]);
    }
  }
  return uri;
}

}  // namespace korvex::lsp
