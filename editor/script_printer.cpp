/*
 * Prints a script page by page. PrintScript starts the painter, measures a space and a line in
 * device pixels, lets PrintGridFor turn the printable area into a character grid, and has
 * PaginateForPrint cut the whole text to that grid before the first line is drawn. Both helpers
 * work on plain numbers and text, so they need no printer.
 */
#include "editor/script_printer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <cmath>

namespace korvex {

namespace {
constexpr int kReservedLines = 4;
constexpr double kMmPerInch = 25.4;
}  // namespace

PrintGrid PrintGridFor(double printable_width, double printable_height, double char_width,
                       double line_height) {
  PrintGrid grid;
  if (char_width <= 0 || line_height <= 0) return grid;
  // A height of 1000 with lines of 20 gives 50 - 4 = 46 lines. The lower bound of 1 matters
  // because PaginateForPrint steps through the text by these counts.
  grid.lines_per_page =
      std::max(1, static_cast<int>(std::floor(printable_height / line_height)) - kReservedLines);
  grid.chars_per_line = std::max(1, static_cast<int>(std::floor(printable_width / char_width)));
  return grid;
}

QList<QStringList> PaginateForPrint(const QString& text, const PrintGrid& grid) {
  QStringList lines;
  // The two-character line end stands first, so that it counts as one break and not two.
  static const QRegularExpression kLineEnd(QStringLiteral("\r\n|\n|\r|\u2029"));
  for (const QString& line : text.split(kLineEnd)) {
    if (line.size() <= grid.chars_per_line) {
      lines << line;
      continue;
    }
    for (qsizetype at = 0; at < line.size(); at += grid.chars_per_line)
      lines << line.mid(at, grid.chars_per_line);
  }
  QList<QStringList> pages;
  for (qsizetype at = 0; at < lines.size(); at += grid.lines_per_page)
    pages << lines.mid(at, grid.lines_per_page);
  if (pages.isEmpty()) pages << QStringList();
  return pages;
}

int PrintScript(QPrinter& printer, const QString& title, const QString& text, const QFont& font,
                const QColor& color) {
  // Margins are measured from the paper's edges, whatever the printer cannot reach.
  printer.setFullPage(true);
  QPainter painter;
  if (!painter.begin(&printer)) return 0;
  // Binds the font to the printer's resolution, so that the metrics below are in the same device
  // pixels as the paper rectangle.
  painter.setFont(QFont(font, painter.device()));
  painter.setPen(color);
  painter.setBackgroundMode(Qt::TransparentMode);

  // At 600 dots per inch a millimetre is about 23.6 pixels, so a side margin of 20 mm takes about
  // 472.
  const double per_mm = printer.resolution() / kMmPerInch;
  const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
  const QRectF area(paper.left() + kPrintMarginSideMm * per_mm,
                    paper.top() + kPrintMarginTopBottomMm * per_mm,
                    paper.width() - 2 * kPrintMarginSideMm * per_mm,
                    paper.height() - 2 * kPrintMarginTopBottomMm * per_mm);
  const QFontMetricsF metrics(painter.font(), painter.device());
  const double char_width = metrics.horizontalAdvance(QLatin1Char(' '));
  const double line_height = metrics.height();
  const QList<QStringList> pages =
      PaginateForPrint(text, PrintGridFor(area.width(), area.height(), char_width, line_height));

  const auto centred = [&](double top, const QString& line) {
    painter.drawText(QRectF(area.left(), top, area.width(), line_height),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, line);
  };
  for (int page = 0; page < pages.size(); ++page) {
    // The painter's begin() has already opened the first page.
    if (page > 0 && !printer.newPage()) break;
    centred(area.top(), title);
    double y = area.top() + 2 * line_height;
    for (const QString& line : pages[page]) {
      // The point given to drawText lies on the baseline, while y is the top of the line.
      painter.drawText(QPointF(area.left(), y + metrics.ascent()), line);
      y += line_height;
    }
    centred(y + 2 * line_height, QString::number(page + 1));
  }
  painter.end();
  return static_cast<int>(pages.size());
}

bool PrinterInstalled() {
  return !QPrinterInfo::availablePrinterNames().isEmpty();
}

}  // namespace korvex
