#pragma once

#include <QString>

#include "decompiler/decompile_options.h"
#include "ui_common/ini_file.h"

// The Decompile Options dialog's behaviour, and the reading and writing of the
// five options in Settings.ini that start-up and Ctrl+Alt+R use as well.
namespace korvex {

// The five keys of section "Options" with their defaults; a stored mode outside
// 0 to 2 reads as Normal.
DecompileOptions ReadDecompileOptions(const IniFile& file);
bool WriteDecompileOptions(IniFile& file, const DecompileOptions& options);
// Ctrl+Alt+R in a document: refactoring flips and "Refactoring" is written at once.
bool ToggleRefactoring(IniFile& file, DecompileOptions& options);

class DecompileOptionsModel {
 public:
  // The comment options side by side, and the captions stored as "CommentChar".
  static constexpr int kCommentChoices = 3;
  static const QString& CommentCaption(int choice);  // " '", " ;", " //"

  // rom_size: the size of the current document's ROM (0 for none); it sets the
  // offset box's length limit.
  explicit DecompileOptionsModel(qint64 rom_size = 0) { SetRomSize(rom_size); }

  void Load(const IniFile& file);
  // Makes the chosen values the options, writes the five keys and returns them.
  DecompileOptions Apply(IniFile& file) const;
  DecompileOptions Options() const;

  DecompileMode Mode() const { return mode_; }
  void SetMode(DecompileMode mode) { mode_ = mode; }
  bool Comments() const { return comments_; }
  void SetComments(bool on) { comments_ = on; }
  bool Refactoring() const { return refactoring_; }
  void SetRefactoring(bool on) { refactoring_ = on; }
  int CommentChoice() const { return comment_choice_; }
  void SetCommentChoice(int choice);

  // Enable rules: the "Comments to use" frame follows Comments, the
  // "Refactoring" frame and the offset box follow Refactoring.
  bool CommentFrameEnabled() const { return comments_; }
  bool RefactoringFrameEnabled() const { return refactoring_; }

  // The offset box: 7 digits for a ROM above 16 MB, else 6.
  void SetRomSize(qint64 rom_size);
  int OffsetLimit() const { return offset_limit_; }
  const QString& Offset() const { return offset_; }
  // Keeps hexadecimal digits only, upper-cased and cut to the limit; returns
  // the text the box then shows (the caret goes to its end).
  const QString& SetOffset(const QString& typed);

 private:
  DecompileMode mode_ = DecompileMode::kNormal;
  bool comments_ = true;
  bool refactoring_ = false;
  int comment_choice_ = 0;
  QString offset_;
  int offset_limit_ = 6;
};

}  // namespace korvex
