#pragma once

#include <QString>
#include <optional>

class QWidget;

// The open-file dialog of File > Open and of the toolbar's Open (Browse): the
// three file types, and which slot the chosen file goes to.
namespace korvex {

struct OpenChoice {
  QString path;
  bool script = false;  // goes to the script slot
  bool rom = false;     // goes to the ROM slot
};

// Turns the string table's "Caption (*.ivc; *.ivh)" into a filter whose patterns
// Qt reads ("Caption (*.ivc *.ivh)"): Qt splits the patterns at spaces only, so
// "*.ivc;" would match no file.
QString QtNameFilter(const QString& caption);

// Asks for an existing file; nothing when the user cancels. The chosen file type
// decides the slot ("Script Files" or "ROMs"); with "All Supported Files" the
// file's kind does.
std::optional<OpenChoice> AskOpenFile(QWidget* parent, const QString& object_name);

}  // namespace korvex
