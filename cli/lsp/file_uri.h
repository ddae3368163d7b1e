#pragma once

#include <optional>
#include <string>
#include <string_view>

// file: URIs of local paths, as clients send them and as definitions in header
// files are answered.
namespace korvex::lsp {

// The local path of a "file:" URI, percent escapes decoded; nullopt for any
// other scheme, a remote host, or a path that would hold a NUL.
std::optional<std::string> PathFromFileUri(std::string_view uri);

// The "file://" URI of an absolute path; bytes outside the unreserved set and
// "/" are percent-escaped.
std::string FileUriFromPath(std::string_view path);

}  // namespace korvex::lsp
