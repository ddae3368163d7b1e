#pragma once

#include <QHash>
#include <QString>

#include "ui_common/ui_texts.h"

// The numbered texts of the user interface in the user's language, with the
// English table behind it for numbers a language lacks.
namespace korvex {

class StringTable {
 public:
  static constexpr int kEnglish = 1033;

  // The table the program uses, loaded on first use in the user's language.
  static StringTable& Instance();

  // The language of the user: KORVEX_LANG (a code such as "de" or a number
  // such as 1031) when set, else the system locale; English when unsupported.
  static int UserLanguage();
  static int LanguageFromName(const QString& name);  // 0 when unknown
  // The name Qt's own translation files carry for a language: "de", "zh_CN".
  static QString QtLanguageName(int lcid);

  // Loads ":/strings/<lcid>.txt"; the English table fills what it lacks.
  void Load(int lcid);
  int Language() const { return lcid_; }

  // The text of a number; empty when no table has it.
  QString Text(int number) const;
  // The English text of a number, whatever the language.
  QString English(int number) const { return english_.value(number); }
  // The text in the user's language whose English text is `english`, or
  // `english` itself: for the messages the program quotes in English.
  QString Tr(const QString& english) const;

  // Parses the table format: NUMBER<TAB>TEXT lines; \n, \t and \\ escapes.
  static QHash<int, QString> Parse(const QByteArray& bytes);

 private:
  int lcid_ = kEnglish;
  QHash<int, QString> texts_;
  QHash<int, QString> english_;
  QHash<QString, int> number_of_english_;
};

// Short forms for the program's own code.
inline QString Txt(int number) {
  return StringTable::Instance().Text(number);
}
inline QString Tr(const QString& english) {
  return StringTable::Instance().Tr(english);
}
// A status line of a timed run, "File loaded in 0.012 seconds.": the text
// `number` (which ends before the time), the seconds to three places, and
// " seconds.", in the interface's language.
inline QString TimedStatus(int number, double seconds) {
  return Txt(number) + QString::number(seconds, 'f', 3) + Txt(txt::kSeconds);
}

}  // namespace korvex
