/*
 * Builds and parses the text of the files behind a file type registration: the MIME package, the
 * desktop entry, mimeapps.list and the globs2 table. The functions work on strings alone and leave
 * reading and writing to the caller. Desktop entries and mimeapps.list share one line-based
 * reader, in which FindGroup bounds a group and KeyOf and ValueOf take its lines apart.
 * DesktopExecValue and DesktopExecProgram are inverses and have to be changed together, or the
 * program would no longer recognise its own entry.
 */
#include "tools/associate/association_texts.h"

namespace korvex {
namespace {

QString Escaped(const QString& text) {
  return text.toHtmlEscaped();
}

// Desktop entry string values escape the backslash and control characters.
QString EscapeStringValue(const QString& text) {
  QString out;
  for (const QChar c : text) {
    if (c == u'\\') {
      out += QStringLiteral("\\\\");
    } else if (c == u'\n') {
      out += QStringLiteral("\\n");
    } else if (c == u'\t') {
      out += QStringLiteral("\\t");
    } else if (c == u'\r') {
      out += QStringLiteral("\\r");
    } else {
      out += c;
    }
  }
  return out;
}

QString UnescapeStringValue(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (text[i] != u'\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const QChar next = text[++i];
    if (next == u's') {
      out += u' ';
    } else if (next == u'n') {
      out += u'\n';
    } else if (next == u't') {
      out += u'\t';
    } else if (next == u'r') {
      out += u'\r';
    } else {
      // Covers the doubled backslash; for an unknown escape the backslash is dropped and the
      // character stays.
      out += next;
    }
  }
  return out;
}

bool IsGroupLine(const QString& trimmed) {
  return trimmed.startsWith(u'[');
}

// The key of a "key=value" line, or empty for comments, blanks and groups.
QString KeyOf(const QString& trimmed) {
  if (trimmed.isEmpty() || trimmed.startsWith(u'#') || IsGroupLine(trimmed)) return {};
  // Splits at the first "=", so a value may itself contain that sign.
  const qsizetype eq = trimmed.indexOf(u'=');
  return eq < 0 ? QString() : trimmed.left(eq).trimmed();
}

QString ValueOf(const QString& trimmed) {
  // Expects a line for which KeyOf found a key; without "=" the whole line would come back as the
  // value.
  return trimmed.mid(trimmed.indexOf(u'=') + 1).trimmed();
}

QStringList SplitIds(const QString& value) {
  QStringList ids;
  for (const QString& id : value.split(u';', Qt::SkipEmptyParts)) {
    // Blank items vanish but duplicates stay: "a.desktop; ;b.desktop;" gives two ids.
    if (!id.trimmed().isEmpty()) ids << id.trimmed();
  }
  return ids;
}

// The lines of `group`: [first, end) after its header; first = -1 when missing.
struct GroupRange {
  // Index of the header line itself, so the group's content starts at header + 1.
  qsizetype header = -1;
  qsizetype end = -1;
};

GroupRange FindGroup(const QStringList& lines, const QString& group) {
  GroupRange range;
  const QString header = u'[' + group + u']';
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString trimmed = lines[i].trimmed();
    if (range.header < 0) {
      if (trimmed == header) range.header = i;
    } else if (IsGroupLine(trimmed)) {
      range.end = i;
      return range;
    }
  }
  // Reached when the group is the last one, and also when it is missing, so callers check header
  // before using end.
  range.end = lines.size();
  return range;
}

}  // namespace

QString MimePackageXml(const std::vector<MimeTypeDeclaration>& types) {
  QString xml = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
  for (const MimeTypeDeclaration& type : types) {
    // Each literal has a single placeholder filled once, so a "%1" inside a value is not replaced
    // again.
    xml += QStringLiteral("  <mime-type type=\"%1\">\n").arg(Escaped(type.type));
    xml += QStringLiteral("    <comment>%1</comment>\n").arg(Escaped(type.comment));
    if (!type.sub_class_of.isEmpty()) {
      xml += QStringLiteral("    <sub-class-of type=\"%1\"/>\n").arg(Escaped(type.sub_class_of));
    }
    if (!type.icon.isEmpty()) {
      xml += QStringLiteral("    <icon name=\"%1\"/>\n").arg(Escaped(type.icon));
    }
    xml += QStringLiteral("    <glob pattern=\"%1\"/>\n").arg(Escaped(type.glob));
    xml += QStringLiteral("  </mime-type>\n");
  }
  xml += QStringLiteral("</mime-info>\n");
  return xml;
}

QString DesktopExecValue(const QString& program) {
  QString quoted = QStringLiteral("\"");
  for (const QChar c : program) {
    // Two layers apply: quoting for the command line first, then the escaping of any string value.
    // /opt/a$b/50% becomes "/opt/a\$b/50%%" and finally "/opt/a\\$b/50%%". The %f is added last,
    // as its percent sign must stay single to mean the file being opened.
    if (c == u'%') {
      quoted += QStringLiteral("%%");
      continue;
    }
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  quoted += u'"';
  return EscapeStringValue(quoted) + QStringLiteral(" %f");
}

QString DesktopExecProgram(const QString& exec_value) {
  // Undoes the layers of DesktopExecValue in reverse order: string escapes, then quoting, then the
  // doubled percent signs. Arguments after the program are ignored.
  const QString value = UnescapeStringValue(exec_value).trimmed();
  QString program;
  if (value.startsWith(u'"')) {
    qsizetype i = 1;
    for (; i < value.size() && value[i] != u'"'; ++i) {
      if (value[i] == u'\\' && i + 1 < value.size()) ++i;
      program += value[i];
    }
    if (i == value.size()) return {};  // no closing quote
  } else {
    program = value.section(u' ', 0, 0);
  }
  return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

QString DesktopEntryText(const DesktopEntry& entry) {
  QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
  text += QStringLiteral("Name=%1\n").arg(EscapeStringValue(entry.name));
  // Written as given: exec already went through DesktopExecValue, and escaping it again would
  // double its backslashes.
  text += QStringLiteral("Exec=%1\n").arg(entry.exec);
  if (!entry.icon.isEmpty()) text += QStringLiteral("Icon=%1\n").arg(entry.icon);
  text += QStringLiteral("Terminal=false\n");
  // Shown in "Open With" lists but not as a second entry in the application menu.
  text += QStringLiteral("NoDisplay=true\n");
  if (!entry.mime_types.isEmpty()) {
    text += QStringLiteral("MimeType=%1;\n").arg(entry.mime_types.join(u';'));
  }
  if (!entry.kept_default.isEmpty()) {
    text += QLatin1String(kKeptDefaultKey) + u'=' + entry.kept_default + u'\n';
  }
  return text;
}

QString DesktopEntryValue(const QString& text, const QString& key) {
  const QStringList lines = text.split(u'\n');
  const GroupRange range = FindGroup(lines, QStringLiteral("Desktop Entry"));
  if (range.header < 0) return {};
  for (qsizetype i = range.header + 1; i < range.end; ++i) {
    const QString trimmed = lines[i].trimmed();
    // The first matching line counts, and its value is still escaped. A missing key and an empty
    // value both give an empty string.
    if (KeyOf(trimmed) == key) return ValueOf(trimmed);
  }
  return {};
}

QString EditMimeAppsList(const QString& text, const QString& group, const QString& mime_type,
                         const QString& desktop_id, ListEdit edit) {
  QStringList lines = text.split(u'\n');
  const bool adding = edit != ListEdit::kRemove;
  const QString new_line = mime_type + u'=' + desktop_id + u';';
  GroupRange range = FindGroup(lines, group);
  if (range.header < 0) {
    // Nothing to remove in a group that does not exist, so the text comes back unchanged.
    if (!adding) return text;
    QString out = text;
    // Sets the new group off with one blank line: "a" gains two line breaks, "a\n" gains one, and
    // an empty text none.
    if (!out.isEmpty() && !out.endsWith(u'\n')) out += u'\n';
    if (!out.isEmpty() && !out.endsWith(QStringLiteral("\n\n"))) out += u'\n';
    return out + u'[' + group + QStringLiteral("]\n") + new_line + u'\n';
  }

  bool found = false;
  for (qsizetype i = range.header + 1; i < range.end; ++i) {
    const QString trimmed = lines[i].trimmed();
    if (KeyOf(trimmed) != mime_type) continue;
    const QStringList before = SplitIds(ValueOf(trimmed));
    QStringList ids = before;
    // If the type has several lines, the first takes the id and later ones lose it, so it ends up
    // listed in one line. MimeAppsIds reads the first line as well.
    if (!adding || found) {
      ids.removeAll(desktop_id);
    } else if (edit == ListEdit::kAddFirst && ids.value(0) != desktop_id) {
      ids.removeAll(desktop_id);
      ids.prepend(desktop_id);
    } else if (edit == ListEdit::kAddLast && !ids.contains(desktop_id)) {
      ids.append(desktop_id);
    }
    found = true;
    // A line whose ids do not change keeps its exact spelling, and the caller can tell by
    // comparison that no write is needed.
    if (ids == before) continue;
    if (ids.isEmpty()) {
      // A line left without ids is deleted; i and range.end step back with it, or the next line
      // would be skipped and the loop would run past the group.
      lines.removeAt(i);
      --i;
      --range.end;
      continue;
    }
    // Splitting at "\n" leaves the "\r" of a Windows line ending on the line, and the rebuilt line
    // needs it back.
    const QString ending = lines[i].endsWith(u'\r') ? QStringLiteral("\r") : QString();
    lines[i] = mime_type + u'=' + ids.join(u';') + u';' + ending;
  }
  if (adding && !found) {
    // Steps back over blank lines, so the entry joins the group's last line and the gap before the
    // next group, or the final line break, stays behind it.
    qsizetype at = range.end;
    while (at > range.header + 1 && lines[at - 1].trimmed().isEmpty()) --at;
    lines.insert(at, new_line);
  }
  return lines.join(u'\n');
}

QStringList MimeAppsIds(const QString& text, const QString& group, const QString& mime_type) {
  const QStringList lines = text.split(u'\n');
  const GroupRange range = FindGroup(lines, group);
  if (range.header < 0) return {};
  for (qsizetype i = range.header + 1; i < range.end; ++i) {
    const QString trimmed = lines[i].trimmed();
    // Stops at the first line for the type, even if it holds no ids. mimeinfo.cache has the same
    // layout, so the group name is all that differs for it.
    if (KeyOf(trimmed) == mime_type) return SplitIds(ValueOf(trimmed));
  }
  return {};
}

QString MimeTypeForGlob(const QString& globs2_text, const QString& glob) {
  QString best;
  int best_weight = -1;
  for (const QString& line : globs2_text.split(u'\n')) {
    if (line.startsWith(u'#')) continue;
    const QStringList fields = line.trimmed().split(u':');
    // A line reads weight:type:glob, possibly with further fields, which are ignored.
    if (fields.size() < 3) continue;
    bool number = false;
    const int weight = fields[0].toInt(&number);
    if (!number || fields[2].compare(glob, Qt::CaseInsensitive) != 0) continue;
    // The highest weight wins and a tie keeps the earlier line: with 50:application/x-a:*.gba and
    // 60:application/x-b:*.gba the result is application/x-b. Starting from -1 lets a weight of 0
    // count.
    if (weight > best_weight) {
      best_weight = weight;
      best = fields[1];
    }
  }
  return best;
}

}  // namespace korvex
