/*
 * Supplies the text of the About window's lines and computes, in whole pixels, where each one
 * stands while they scroll. The owner waits for NextDelayMs, calls Step and repaints, over and
 * over. Positions derive from one shared offset, scrolled_, so the lines keep their spacing, and
 * phase_ remembers what the last Step or Reset did in order to pick the next delay.
 */
#include "tools/about/credits_scroller.h"

#include "core/version.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

struct Credit {
  const char* names;
  // Kept as a number so that the table can be constexpr; AboutLines looks the text up when it
  // runs.
  int role;  // text number
};

// The people who made Korvex what it is.
constexpr Credit kCredits[] = {
    {"Ilka Marr, Tomasz Brenn", txt::kAlphaTesting},
    {"Quentin Ashby", txt::kAlphaTesting},
    {"Sabeth Lorwen, Dario Feld", txt::kBetaTesting},
    {"Noor Haddou, Jun Okabe", txt::kBetaTesting},
    {"Kestrel Vane", txt::kBetaTesting},
    {"Mirela Costa", txt::kReverseEngineering},
    {"Henrik Dahlgren, Priya Solanki", txt::kReverseEngineering},
    {"Odile Farrant", txt::kReverseEngineering},
    {"Tavish Kerr", txt::kScriptingResearch},
    {"Lumi Aaltonen, Rafael Ibarra", txt::kScriptingResearch},
    {"The Korvex community", txt::kScriptingResearch},
};

}  // namespace

QString LegalLine() {
  return QStringLiteral("Copyright (C) The Korvex developers");
}

QString AboutVersionText() {
  return u'v' + QString::fromLatin1(kVersion);
}

std::vector<CreditLine> AboutLines() {
  std::vector<CreditLine> lines = {
      {Txt(txt::kDescription), CreditLine::Style::kHeading},
      {Txt(txt::kAboutTagline), CreditLine::Style::kNormal},
      {LegalLine(), CreditLine::Style::kGreyed},
      {Txt(txt::kThanksAndGreetings), CreditLine::Style::kHeading},
  };
  for (const Credit& credit : kCredits) {
    lines.push_back(
        {QString::fromUtf8(credit.names) + QStringLiteral(" \u2013 ") + Txt(credit.role),
         CreditLine::Style::kNormal});
  }
  return lines;
}

CreditsScroller::CreditsScroller(int line_count, int first_top, int line_height)
    : line_count_(line_count), first_top_(first_top), line_height_(line_height) {}

int CreditsScroller::LineTop(int line) const {
  return first_top_ + line * line_height_ - scrolled_;
}

bool CreditsScroller::LineVisible(int line) const {
  // With a first top of 112 and a line height of 20, tops from 102 to 171 are shown: three lines
  // at rest, and a fourth once the first step takes it from 172 to 168.
  const int top = LineTop(line);
  return top >= first_top_ - line_height_ / 2 && top < first_top_ + kShownLines * line_height_;
}

bool CreditsScroller::Step() {
  scrolled_ += kStepPixels;
  phase_ = Phase::kRunning;
  // The bottom edge of the last line has to reach 0. Fifteen lines of height 20 starting at 112
  // need 412 pixels, so the 103rd step wraps.
  if (LineTop(line_count_ - 1) + line_height_ <= 0) {
    scrolled_ = 0;
    phase_ = Phase::kRestart;
    return true;
  }
  return false;
}

int CreditsScroller::NextDelayMs(bool mouse_down) const {
  // The pauses at the start and after a wrap ignore the mouse button; it shortens running steps
  // alone.
  switch (phase_) {
    case Phase::kStart:
      return kFirstDelayMs;
    case Phase::kRestart:
      return kRestartDelayMs;
    case Phase::kRunning:
      break;
  }
  return mouse_down ? kFastStepMs : kStepMs;
}

void CreditsScroller::Reset() {
  scrolled_ = 0;
  phase_ = Phase::kStart;
}

}  // namespace korvex
