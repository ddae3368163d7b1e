#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The About window's scrolling lines: where each line stands, which lines are
// visible, and when the next step is due. No widgets here.
namespace korvex {

struct CreditLine {
  enum class Style { kNormal, kHeading, kGreyed };
  QString text;
  Style style = Style::kNormal;
};

// "Description", the slogan, the legal line, "Thanks and greetings" and the
// eleven credit lines, in the user's language.
std::vector<CreditLine> AboutLines();
// "v" and the program's version: "v0.1.0".
QString AboutVersionText();
// The legal line of the program's version information.
QString LegalLine();

class CreditsScroller {
 public:
  static constexpr int kStepPixels = 4;
  static constexpr int kFirstDelayMs = 1500;
  static constexpr int kStepMs = 400;
  static constexpr int kFastStepMs = 44;  // while a mouse button is held
  static constexpr int kRestartDelayMs = 3300;
  static constexpr int kShownLines = 3;

  // first_top: where the first line starts, in window coordinates (the top of
  // the window is 0).
  CreditsScroller(int line_count, int first_top, int line_height);

  int LineHeight() const { return line_height_; }
  int LineTop(int line) const;
  // Shown while its top lies from half a line above the first line's starting
  // place down to (not including) the fourth line's starting place.
  bool LineVisible(int line) const;
  // Moves every line up one step. Once the last line has passed the top of the
  // window, all lines go back to their places; then true.
  bool Step();
  // The wait before the next step.
  int NextDelayMs(bool mouse_down) const;
  void Reset();

 private:
  enum class Phase { kStart, kRunning, kRestart };
  int line_count_;
  int first_top_;
  int line_height_;
  int scrolled_ = 0;
  Phase phase_ = Phase::kStart;
};

}  // namespace korvex
