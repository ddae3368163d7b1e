/*
 * Loads the numbered interface texts from Qt resources and looks them up by number or by their
 * English wording. Load always reads English first, since it backs up missing numbers and supplies
 * the reverse index that Tr searches. Instance picks the language once, through UserLanguage, and
 * keeps that table for the rest of the run. Languages travel as numeric codes, and
 * LanguageFromName, QtLanguageName and UserLanguage each list the supported ones, so a new
 * language has to be added to all three.
 */
#include "ui_common/string_table.h"

#include <QFile>
#include <QLocale>

namespace korvex {

namespace {

// A resource that cannot be opened gives an empty table, which Load takes as the sign to use
// English.
QHash<int, QString> LoadResource(int lcid) {
  QFile file(QStringLiteral(":/strings/%1.txt").arg(lcid));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return StringTable::Parse(file.readAll());
}

QString Unescape(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Each known escape consumes two characters, so a doubled backslash followed by n yields a
    // backslash and an n, not a line break. An unknown escape or a backslash at the very end is
    // kept as written.
    if (text[i] == u'\\' && i + 1 < text.size()) {
      const QChar next = text[i + 1];
      if (next == u'n') {
        out += u'\n';
        ++i;
        continue;
      }
      if (next == u't') {
        out += u'\t';
        ++i;
        continue;
      }
      if (next == u'\\') {
        out += u'\\';
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

StringTable& StringTable::Instance() {
  static StringTable table = [] {
    StringTable t;
    t.Load(UserLanguage());
    return t;
  }();
  return table;
}

int StringTable::LanguageFromName(const QString& name) {
  static const QHash<QString, int> kCodes = {
      {QStringLiteral("de"), 1031}, {QStringLiteral("en"), 1033}, {QStringLiteral("fr"), 1036},
      {QStringLiteral("it"), 1040}, {QStringLiteral("nl"), 1043}, {QStringLiteral("sk"), 1051},
      {QStringLiteral("zh"), 2052}, {QStringLiteral("es"), 3082}};
  bool is_number = false;
  const int n = name.toInt(&is_number);
  if (is_number) {
    // Iterating a QHash visits its values, here the codes: "1031" is accepted, "1234" gives 0.
    for (int lcid : kCodes) {
      if (lcid == n) return n;
    }
    return 0;
  }
  // Only the first two letters count, so "de_DE" and "DE" both give 1031.
  return kCodes.value(name.left(2).toLower(), 0);
}

QString StringTable::QtLanguageName(int lcid) {
  switch (lcid) {
    case 1031:
      return QStringLiteral("de");
    case 1036:
      return QStringLiteral("fr");
    case 1040:
      return QStringLiteral("it");
    case 1043:
      return QStringLiteral("nl");
    case 1051:
      return QStringLiteral("sk");
    case 2052:
      return QStringLiteral("zh_CN");
    case 3082:
      return QStringLiteral("es");
    default:
      return QStringLiteral("en");
  }
}

int StringTable::UserLanguage() {
  const QString over = qEnvironmentVariable("KORVEX_LANG");
  if (!over.isEmpty()) {
    // An unsupported value gives 0 and falls through to the system locale instead of forcing
    // English.
    if (int lcid = LanguageFromName(over)) return lcid;
  }
  switch (QLocale::system().language()) {
    case QLocale::German:
      return 1031;
    case QLocale::French:
      return 1036;
    case QLocale::Italian:
      return 1040;
    case QLocale::Dutch:
      return 1043;
    case QLocale::Slovak:
      return 1051;
    case QLocale::Chinese:
      return 2052;
    case QLocale::Spanish:
      return 3082;
    default:
      return kEnglish;
  }
}

void StringTable::Load(int lcid) {
  english_ = LoadResource(kEnglish);
  number_of_english_.clear();
  // QHash iterates in no fixed order, so the comparison below is what makes the choice the same on
  // every run.
  for (auto it = english_.cbegin(); it != english_.cend(); ++it) {
    // The lowest number wins where two numbers share a text.
    auto found = number_of_english_.find(it.value());
    if (found == number_of_english_.end() || it.key() < found.value())
      number_of_english_[it.value()] = it.key();
  }
  texts_ = lcid == kEnglish ? english_ : LoadResource(lcid);
  // Must run before the next line fills texts_, or Language() would report a language whose table
  // never loaded.
  lcid_ = texts_.isEmpty() ? kEnglish : lcid;
  if (texts_.isEmpty()) texts_ = english_;
}

QString StringTable::Text(int number) const {
  if (auto it = texts_.find(number); it != texts_.end()) return it.value();
  return english_.value(number);
}

QString StringTable::Tr(const QString& english) const {
  // The match is exact, including punctuation and spaces; anything else comes back untranslated.
  const auto it = number_of_english_.find(english);
  return it == number_of_english_.end() ? english : Text(it.value());
}

QHash<int, QString> StringTable::Parse(const QByteArray& bytes) {
  QHash<int, QString> out;
  const QString text = QString::fromUtf8(bytes);
  for (QStringView line : QStringView(text).split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const qsizetype tab = line.indexOf(u'\t');
    // Skips lines with no tab (-1) and lines with nothing before it (0).
    if (tab <= 0) continue;
    bool ok = false;
    const int number = line.left(tab).trimmed().toInt(&ok);
    // Later tabs stay in the text, and a repeated number keeps its last line.
    if (ok) out.insert(number, Unescape(line.mid(tab + 1)));
  }
  return out;
}

}  // namespace korvex
