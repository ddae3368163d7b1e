#pragma once

#include <QString>

#include "tools/common/document_access.h"

// The Goto Line window's behaviour: the largest line number of the document,
// the digits the line box takes, the corrections of what is typed, and the
// caret move.
namespace korvex {

class GotoLineModel {
 public:
  void SetDocument(const DocumentAccess& document) { doc_ = document; }
  const DocumentAccess& Document() const { return doc_; }

  // Opening, and each change of the document's text: the line count is read
  // again and the box shows the caret's line.
  void Refresh();
  int LineCount() const { return lines_; }
  // The box takes at most as many digits as the line count has.
  int MaxDigits() const { return static_cast<int>(QString::number(lines_).size()); }
  const QString& BoxText() const { return box_; }

  // What the box shows after the user typed `text`: 0 becomes 1, a number
  // above the line count becomes the line count. True when it was corrected.
  bool Edit(const QString& text);
  bool OkEnabled() const { return !box_.isEmpty(); }

  // OK: the caret to the first character of the line, nothing selected,
  // scrolled into view. False when there is nothing to go to.
  bool Go();

 private:
  DocumentAccess doc_;
  int lines_ = 1;
  QString box_;
};

}  // namespace korvex
