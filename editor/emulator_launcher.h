#pragma once

#include <QString>
#include <functional>

class QWidget;

// Runs a ROM in an emulator: the desktop's program for the ROM's file type
// when it has one, else the stored emulator, else a program the user picks
// (which is then stored). The ROM path goes to the program as one argument;
// no shell ever sees it.
namespace korvex {

class EmulatorLauncher {
 public:
  // The parts that reach outside the program; the defaults use the desktop.
  struct Platform {
    // True when the desktop has a program for this file and opened it with it.
    std::function<bool(const QString& rom_path)> open_with_associated;
    // The program the user picks; empty when cancelled.
    std::function<QString(QWidget* parent)> ask_program;
    std::function<bool(const QString& program, const QString& rom_path)> start;
  };
  static Platform DesktopPlatform();

  explicit EmulatorLauncher(Platform platform = DesktopPlatform())
      : platform_(std::move(platform)) {}

  // `emulator_path` is the stored program; it changes when the user picks one.
  // False when nothing was started (cancelled, or the program failed to start).
  bool Run(const QString& rom_path, QString& emulator_path, QWidget* parent) const;

 private:
  Platform platform_;
};

}  // namespace korvex
