#pragma once

#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

#include "compiler/check.h"

// The label jump of a script document: Ctrl+click on a label reference ("@name")
// goes to the "#org" line of its block, as the checker's symbols place it; on a
// ROM pointer or an offset written in hexadecimal ("0x8800000", "0x800000") to
// the "#org" line of that offset. The words are the lexer's, so nothing in a
// comment or a text line jumps.
namespace korvex {

// Where the caret goes: the position of the defining "#org" in `text` (lines
// separated by line feeds or paragraph separators). `caret_line` counts from 0,
// `caret_column` is the caret's position in that line. No value: nothing to jump
// to, or only to the caret's own line. `symbols` gives the checker's symbols of
// this text; it is asked only for a label.
std::optional<qsizetype> FindLabelJump(QStringView text, int caret_line, int caret_column,
                                       const std::function<std::vector<Symbol>()>& symbols);

}  // namespace korvex
