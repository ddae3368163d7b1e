#!/usr/bin/python3
"""Starts the real editor with a script on its command line, with the
accessibility bridge on, and times how long a screen reader waits for the
script's first line: from the start of the process until the document's text
object, asked through AT-SPI, returns it. A tiny script and a large one, side
by side, several runs each.

Run inside an X server with a window manager, a D-Bus session and the AT-SPI
bus (first_lines_with_screen_reader.sh sets those up).
    first_lines_with_screen_reader.py KORVEX [RUNS]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

LINES = [
    "#org @start", "lock", "faceplayer", "checkflag 0x200", "if 0x1 goto @done",
    "msgbox @hello 0x6 ' greet", "giveitem 0xD 0x1 0x0", "setflag 0x200", "release", "end",
    "= Hello there!\\nTake this Potion.", "applymovement 0xFF @move ; walk", "#raw 0x1 0x2 0x3",
]


def write_script(path, size):
    out = []
    total = 0
    i = 0
    while total < size or i < len(LINES):
        line = f"' line {i}" if i == 0 else LINES[i % len(LINES)]
        out.append(line)
        total += len(line) + 2
        i += 1
    with open(path, "wb") as f:
        f.write("\r\n".join(out).encode("cp1252") + b"\r\n")


def find(node, match, depth=0):
    if node is None or depth > 20:
        return None
    try:
        if match(node):
            return node
        for i in range(node.get_child_count()):
            found = find(node.get_child_at_index(i), match, depth + 1)
            if found is not None:
                return found
    except Exception:
        return None
    return None


def korvex_app(pid):
    # Fresh each time: the library would otherwise answer from its cache.
    desktop = Atspi.get_desktop(0)
    desktop.clear_cache()
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                app.clear_cache()
                return app
        except Exception:
            continue
    return None


def first_line_seconds(korvex, script, home, timeout=60.0):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_STATE_HOME=os.path.join(home, ".state"),
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", KORVEX_LANG="en")
    start = time.monotonic()
    proc = subprocess.Popen([korvex, script], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    name = os.path.basename(script)
    try:
        while time.monotonic() - start < timeout:
            app = korvex_app(proc.pid)
            if app is not None:
                doc = find(app, lambda n: n.get_role_name() == "text" and n.get_name() == name)
                if doc is not None:
                    try:
                        text = Atspi.Text.get_text(doc, 0, 12)
                    except Exception:
                        text = ""
                    if text.startswith("' line 0"):
                        return time.monotonic() - start
            time.sleep(0.01)
        return float("nan")
    finally:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()


def main():
    korvex = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    work = tempfile.mkdtemp(prefix="korvex-a11y-")
    try:
        scripts = {"tiny": os.path.join(work, "tiny.ivc"), "5.7 MB": os.path.join(work, "large.ivc")}
        write_script(scripts["tiny"], 0)
        write_script(scripts["5.7 MB"], 5_700_000)
        results = {key: [] for key in scripts}
        for run in range(runs):
            for key, path in scripts.items():
                home = os.path.join(work, f"home-{key[:4]}-{run}")
                os.makedirs(home, exist_ok=True)
                results[key].append(first_line_seconds(korvex, path, home))
        print("first line readable through AT-SPI, seconds after the start "
              f"(median of {runs}, min, max)")
        for key, values in results.items():
            print(f"  {key:7} {statistics.median(values):6.3f}  {min(values):6.3f}  {max(values):6.3f}")
        gap = statistics.median(results["5.7 MB"]) - statistics.median(results["tiny"])
        print(f"  large minus tiny: {gap:.3f} s (goal: under 0.5 s)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
