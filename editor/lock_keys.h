#pragma once

#include <optional>

// The toggle states of Caps Lock, Num Lock and Scroll Lock, read from the X
// keyboard extension. Where the platform does not tell (Wayland, offscreen),
// Read gives nothing and the status panels stay disabled.
namespace korvex {

enum class LockKey { kCaps, kNum, kScroll };

struct LockStates {
  bool caps = false;
  bool num = false;
  bool scroll = false;
};

class LockKeys {
 public:
  static std::optional<LockStates> Read();
  // Switches a lock key; false where the platform does not allow it.
  static bool Toggle(LockKey key);
};

}  // namespace korvex
