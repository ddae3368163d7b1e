/*
 * Builds a monospace font from a wanted family, replacing one that is not installed; an empty name
 * goes straight to the replacements.
 */
#include "ui_common/editor_font.h"

#include <QFontDatabase>
#include <QStringList>

namespace korvex {

namespace {
bool Installed(const QString& family) {
  return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}
}  // namespace

QString InstalledFontFamily(const QString& family) {
  if (!family.isEmpty() && Installed(family)) return family;
  const QString metric_twin = QStringLiteral("Liberation Mono");
  if (Installed(metric_twin)) return metric_twin;
  return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QFont EditorFont(const QString& family, double points, bool bold, bool italic) {
  QFont font(InstalledFontFamily(family));
  font.setStyleHint(QFont::Monospace);
  // Qt accepts only point sizes above zero, so zero or a negative stored size becomes the default
  // of 9.
  font.setPointSizeF(points > 0 ? points : kDefaultFontPoints);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

}  // namespace korvex
