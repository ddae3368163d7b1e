#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QPrinter;

// Printing a script: fixed margins, a fixed character grid from the width and
// height of a space, long lines cut (never wrapped at words), the title on
// every page and the page number under each page's lines.
namespace korvex {

inline constexpr double kPrintMarginSideMm = 20;
inline constexpr double kPrintMarginTopBottomMm = 25;

struct PrintGrid {
  int lines_per_page = 0;
  int chars_per_line = 0;
};

// The grid for a printable area (page less margins) and a space's size, all in
// the same unit: whole lines less four for the title and the page number.
PrintGrid PrintGridFor(double printable_width, double printable_height, double char_width,
                       double line_height);

// The text's lines (split at line ends) cut into pieces of `chars_per_line`,
// grouped into pages of `lines_per_page`. An empty text gives one empty page.
QList<QStringList> PaginateForPrint(const QString& text, const PrintGrid& grid);

// Prints `text` under `title` on an already configured printer in `font`
// and `color`. Returns the number of pages, 0 when the printer failed.
int PrintScript(QPrinter& printer, const QString& title, const QString& text, const QFont& font,
                const QColor& color);

// True while the system offers at least one printer (a PDF printer counts).
bool PrinterInstalled();

}  // namespace korvex
