#pragma once

#include <string>

#include "cli/lsp/document_text.h"
#include "compiler/check.h"

namespace korvex::lsp {

// A document the client has opened, with what the last check of it found.
struct OpenDocument {
  std::string uri;
  // Its local path when the URI is a file: URI; empty for unsaved buffers.
  std::string path;
  // Where bare #include names are looked up: the standard headers' folder.
  std::string program_folder;
  int version = 0;
  DocumentText text;
  CheckResult check;
};

}  // namespace korvex::lsp
