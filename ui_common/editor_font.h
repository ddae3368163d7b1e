#pragma once

#include <QFont>
#include <QString>

// The text boxes' font. Scripts line up in columns, so a stored font that this
// desktop lacks (the "Courier New" of settings written elsewhere) is shown as an
// installed monospace of the same metrics, never as whatever the font system
// picks; the stored name itself is kept for the machines that have it.
namespace korvex {

inline constexpr char kDefaultFontName[] = "Courier New";
inline constexpr double kDefaultFontPoints = 9;

// The installed family that stands for `family`: itself when installed, else
// Liberation Mono (same widths as Courier New), else the desktop's fixed font.
QString InstalledFontFamily(const QString& family);
QFont EditorFont(const QString& family, double points, bool bold = false, bool italic = false);

}  // namespace korvex
