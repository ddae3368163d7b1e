/*
 * Reads the lock lights through named XKB indicators and switches Caps Lock or Num Lock by locking
 * their modifier bits. Toggle calls Read first to learn which way to switch; without an X11
 * display, or in a build without X11, both report failure instead.
 */
#include "editor/lock_keys.h"

#include <QGuiApplication>

#ifdef KORVEX_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#endif

namespace korvex {

#ifdef KORVEX_HAVE_X11
namespace {

Display* XDisplay() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

bool IndicatorOn(Display* display, const char* name) {
  const Atom atom = XInternAtom(display, name, True);
  if (atom == None) return false;
  Bool on = False;
  if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr)) return false;
  return on;
}

}  // namespace

std::optional<LockStates> LockKeys::Read() {
  Display* display = XDisplay();
  if (!display) return std::nullopt;
  LockStates s;
  s.caps = IndicatorOn(display, "Caps Lock");
  s.num = IndicatorOn(display, "Num Lock");
  s.scroll = IndicatorOn(display, "Scroll Lock");
  return s;
}

bool LockKeys::Toggle(LockKey key) {
  Display* display = XDisplay();
  if (!display) return false;
  unsigned int mask = 0;
  if (key == LockKey::kCaps) mask = LockMask;
  if (key == LockKey::kNum) mask = XkbKeysymToModifiers(display, XK_Num_Lock);
  // Scroll Lock carries no modifier the server lets us latch.
  if (mask == 0) return false;
  const std::optional<LockStates> now = Read();
  const bool on = now && (key == LockKey::kCaps ? now->caps : now->num);
  // mask picks the bits to change and the last argument gives their new values: a lit Caps Lock
  // passes LockMask and 0 and is released, a dark one passes LockMask twice. Other modifiers keep
  // their state.
  XkbLockModifiers(display, XkbUseCoreKbd, mask, on ? 0 : mask);
  XFlush(display);
  return true;
}

#else

std::optional<LockStates> LockKeys::Read() {
  return std::nullopt;
}
bool LockKeys::Toggle(LockKey) {
  return false;
}

#endif

}  // namespace korvex
