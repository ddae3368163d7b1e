#!/usr/bin/env bash
# How long a screen reader waits for the first line of a large script given on
# the command line, against a tiny one: the real editor under Xvfb with
# openbox, in a D-Bus session with the AT-SPI bus, the accessibility bridge on.
#   first_lines_with_screen_reader.sh BUILD_DIR [RUNS]
# Needs xvfb, openbox, at-spi2-core and python3-pyatspi.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb openbox dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" >&2; exit 0; }
done
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
  { echo "SKIP: python3-pyatspi is not installed" >&2; exit 0; }
launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$candidate" ] && launcher=$candidate && break
done
[ -n "$launcher" ] || { echo "SKIP: at-spi-bus-launcher is not installed" >&2; exit 0; }

display=:$((90 + RANDOM % 9))
export DISPLAY=$display
Xvfb "$display" -screen 0 1280x900x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1
dbus-run-session -- bash -c "
  openbox >/dev/null 2>&1 &
  '$launcher' --launch-immediately >/dev/null 2>&1 &
  sleep 1
  /usr/bin/python3 '$here/first_lines_with_screen_reader.py' '$build/bin/korvex' '$runs'
" 2> >(grep -v 'fd limit' >&2)
