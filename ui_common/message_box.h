#pragma once

#include <QString>

class QWidget;

// The program's message boxes: titled "Korvex", one of four icons and one of
// three button sets. A text with a line break shows its first line as the
// heading and the rest below it.
namespace korvex {

inline constexpr char kProgramTitle[] = "Korvex";

enum class MsgIcon { kError, kWarning, kQuestion, kInformation };
enum class MsgButtons { kOk, kYesNo, kYesNoCancel };
enum class MsgAnswer { kOk, kYes, kNo, kCancel };

MsgAnswer ShowMessage(QWidget* parent, const QString& text, MsgIcon icon,
                      MsgButtons buttons = MsgButtons::kOk);

}  // namespace korvex
