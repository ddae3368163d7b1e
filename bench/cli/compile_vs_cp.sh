#!/usr/bin/env bash
# The whole `korvex-cli compile --no-log` process of a 50-line script into a
# 16 MiB ROM, timed side by side with `cp` of that ROM in one hyperfine run, and
# its peak memory. Goals: at most 1.5 times the time of cp; peak resident memory
# under 8 MiB plus the pages the compile touches.
# The save is durable (synced before the rename), so the third line, a copy
# synced to disk, is the floor a save stands on; TMPDIR picks the file system
# (on tmpfs a sync costs nothing, on ext4 it is most of the time).
#   bench/cli/compile_vs_cp.sh [BUILD_DIR]      (needs hyperfine and /usr/bin/time)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cli=$build/bin/korvex-cli
for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "compile_vs_cp: $tool is missing (apt-get install ${tool##*/})" >&2; exit 2; }
done
[ -x "$cli" ] || { echo "compile_vs_cp: build korvex-cli first ($cli)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rom=$work/bench.gba
# 8 MiB of used bytes, then 8 MiB of free space (0xFF), a FireRed header.
head -c 8M /dev/urandom >"$rom"
head -c 8M /dev/zero | tr '\0' '\377' >>"$rom"
printf 'BPRE' | dd of="$rom" bs=1 seek=$((0xAC)) conv=notrunc status=none

script=$work/bench.ivc
{
  echo "#dynamic 0x800000"
  for i in 0 1 2 3; do
    echo "#org @script$i"
    echo "lock"
    echo "faceplayer"
    echo "checkflag 0x20$i"
    echo "if 0x1 goto @done$i"
    echo "msgbox @text$i 0x6"
    echo "setflag 0x20$i"
    echo "release"
    echo "end"
    echo "#org @done$i"
    echo "release"
    echo "end"
  done
  echo "#org 0x100000"
  echo "setvar 0x8000 0x1"
  echo "end"
  for i in 0 1 2 3; do
    echo "#org @text$i"
    echo "= Hello number $i, welcome to the bench."
  done
} >"$script"
echo "script: $(wc -l <"$script") lines; ROM: $(stat -c %s "$rom") bytes; file system: $(stat -f -c %T "$work")"

compile=("$cli" compile --no-log --data-dir "$root/resources" "$rom" "$script")
"${compile[@]}" >/dev/null

# The third line copies as the compile's save must, synced to disk before it counts.
hyperfine -N --warmup 5 --runs 40 --export-json "$work/times.json" \
  -n "korvex-cli compile --no-log" "${compile[*]}" \
  -n "cp ROM" "cp $rom $work/copy.gba" \
  -n "copy ROM and fsync" "dd if=$rom of=$work/synced.gba bs=4M conv=fsync status=none"

python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
compile, cp = results["korvex-cli compile --no-log"], results["cp ROM"]
synced = results["copy ROM and fsync"]
ratio = compile["median"] / cp["median"]
print(f"median: compile {compile['median']*1000:.1f} ms, cp {cp['median']*1000:.1f} ms, "
      f"copy and fsync {synced['median']*1000:.1f} ms; "
      f"compile / cp {ratio:.2f} (goal <= 1.5): {'met' if ratio <= 1.5 else 'NOT met'}; "
      f"compile / synced copy {compile['median'] / synced['median']:.2f}")
PY

/usr/bin/time -v "${compile[@]}" 2>"$work/time.txt" >/dev/null
peak_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
faults=$(awk -F': ' '/Minor \(reclaiming a frame\) page faults/ {print $2}' "$work/time.txt")
echo "peak resident memory: ${peak_kb} KiB, the ROM's pages it touched included" \
  "(goal: under 8 MiB plus those); ${faults} minor page faults"
