#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/lsp/open_document.h"

// What the server answers about one open document, as protocol JSON. Positions
// come in as a line and a column (characters from 0) already checked against
// the document; ranges go out in the client's UTF-16 units.
namespace korvex::lsp {

// The params of textDocument/publishDiagnostics for the document's last check.
nlohmann::json Diagnostics(const OpenDocument& document);

// A CompletionList; hover, definition: the result or null.
nlohmann::json CompletionsAt(const OpenDocument& document, int line, int column);
nlohmann::json HoverAt(const OpenDocument& document, int line, int column);
// The offset of an #org or #seek line when the column lies on its operand.
std::optional<std::uint32_t> OrgOffsetAt(const OpenDocument& document, int line, int column);
nlohmann::json DefinitionAt(const OpenDocument& document, int line, int column);

// DocumentSymbol[]: each #org block with the labels inside it, labels outside
// any block, and the script's own defines and aliases.
nlohmann::json DocumentSymbols(const OpenDocument& document);

}  // namespace korvex::lsp
