#include "tools/about/credits_scroller.h"

#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

struct Credit {
  const char* names;
  int role;  // text number
};

// The people who made Korvex what it is.
constexpr Credit kCredits[] = {
    {"Ilka Marr, Tomasz Brenn", 9005},
    {"Quentin Ashby", 9005},
    {"Sabeth Lorwen, Dario Feld", 9006},
    {"Noor Haddou, Jun Okabe", 9006},
    {"Kestrel Vane", 9006},
    {"Mirela Costa", 9007},
    {"Henrik Dahlgren, Priya Solanki", 9007},
    {"Odile Farrant", 9007},
    {"Tavish Kerr", 9008},
    {"Lumi Aaltonen, Rafael Ibarra", 9008},
    {"The Korvex community", 9008},
};

QString RoleText(int number) {
  switch (number) {
    case 9005:
      return Txt(number, QStringLiteral("Alpha testing"));
    case 9006:
      return Txt(number, QStringLiteral("Beta testing"));
    case 9007:
      return Txt(number, QStringLiteral("Command reverse engineering"));
    default:
      return Txt(number, QStringLiteral("Scripting research"));
  }
}

}  // namespace

QString LegalLine() {
  return QStringLiteral("Copyright (C) The Korvex developers");
}

QString AboutVersionText() {
  return QStringLiteral("v%1.%2.%3")
      .arg(KORVEX_VERSION_MAJOR)
      .arg(KORVEX_VERSION_MINOR)
      .arg(KORVEX_VERSION_PATCH);
}

std::vector<CreditLine> AboutLines() {
  std::vector<CreditLine> lines = {
      {Txt(txt::kDescription, QStringLiteral("Description")), CreditLine::Style::kHeading},
      {Txt(txt::kAboutTagline, QStringLiteral("A whole new scripting experience.")),
       CreditLine::Style::kNormal},
      {LegalLine(), CreditLine::Style::kGreyed},
      {Txt(txt::kThanksAndGreetings, QStringLiteral("Thanks and greetings")),
       CreditLine::Style::kHeading},
  };
  for (const Credit& credit : kCredits) {
    lines.push_back(
        {QString::fromUtf8(credit.names) + QStringLiteral(" \u2013 ") + RoleText(credit.role),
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
  const int top = LineTop(line);
  return top >= first_top_ - line_height_ / 2 && top < first_top_ + kShownLines * line_height_;
}

bool CreditsScroller::Step() {
  scrolled_ += kStepPixels;
  phase_ = Phase::kRunning;
  if (LineTop(line_count_ - 1) + line_height_ <= 0) {
    scrolled_ = 0;
    phase_ = Phase::kRestart;
    return true;
  }
  return false;
}

int CreditsScroller::NextDelayMs(bool mouse_down) const {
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
