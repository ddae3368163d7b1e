#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The label jump of a script document: Ctrl+click on a label reference ("@name")
// or a ROM pointer ("0x8800000") finds the "#org" line that defines it.
namespace korvex {

// Where the caret goes: the position of the defining "#org" in the whole text.
// `text` is the whole text (any line separators), `line_start` the position of
// the caret line in it, `line` that line's text and `caret_column` the caret's
// column in it, counted from 1. No value: nothing to jump to.
std::optional<qsizetype> FindLabelJump(QStringView text, qsizetype line_start, QStringView line,
                                       int caret_column);

// The word under the caret that a jump looks for, after comments are cut off;
// empty when the line gives none (a comment with "=", no space before the caret).
QString LabelJumpWord(QStringView line, int caret_column);

}  // namespace korvex
