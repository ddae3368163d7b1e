#!/usr/bin/env bash
# The whole `korvex-cli compile --no-log` process of a 50-line script into a
# 32 MiB ROM and into a 1 MiB ROM, timed side by side with `cp` + sync of the
# 32 MiB ROM in one hyperfine run, then `korvex-cli undo` of that compile, and
# the compile's peak memory. Goals: the 32 MiB compile within 1.2 times the
# 1 MiB one (a journaled save writes only what changes) and at most 0.25 times
# cp + sync; undo within the same bounds; peak resident memory under 8 MiB plus
# the pages the compile touches.
# Saves are durable (journal and ROM synced), so TMPDIR should name the file
# system to measure (on tmpfs a sync costs nothing, on ext4 it is most of the time).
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
# The undo history of these runs stays in the scratch folder.
export XDG_STATE_HOME=$work/state
# 512 KiB of used bytes, then free space (0xFF) to the end, a FireRed header.
make_rom() {
  head -c 512K /dev/urandom >"$1"
  head -c $(($2 - 512 * 1024)) /dev/zero | tr '\0' '\377' >>"$1"
  printf 'BPRE' | dd of="$1" bs=1 seek=$((0xAC)) conv=notrunc status=none
}
rom=$work/big.gba
small=$work/small.gba
make_rom "$rom" $((32 * 1024 * 1024))
make_rom "$small" $((1024 * 1024))

script=$work/bench.ivc
{
  echo "#dynamic 0x80000"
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
  echo "#org 0x90000"
  echo "setvar 0x8000 0x1"
  echo "end"
  for i in 0 1 2 3; do
    echo "#org @text$i"
    echo "= Hello number $i, welcome to the bench."
  done
} >"$script"
echo "script: $(wc -l <"$script") lines; ROMs: $(stat -c %s "$rom") and $(stat -c %s "$small") bytes;" \
  "file system: $(stat -f -c %T "$work")"

compile=("$cli" compile --no-log --data-dir "$root/resources" "$rom" "$script")
compile_small=("$cli" compile --no-log --data-dir "$root/resources" "$small" "$script")
"${compile[@]}" >/dev/null
"${compile_small[@]}" >/dev/null

hyperfine -N --warmup 5 --runs 40 --export-json "$work/times.json" \
  -n "compile into 32 MiB" "${compile[*]}" \
  -n "compile into 1 MiB" "${compile_small[*]}" \
  -n "cp 32 MiB + sync" "sh -c 'cp $rom $work/copy.gba && sync $work/copy.gba'"

# Each undo takes back the compile run just before it.
hyperfine -N --runs 40 --export-json "$work/undo.json" \
  --prepare "${compile[*]}" -n "undo in 32 MiB" "$cli undo $rom"

python3 - "$work/times.json" "$work/undo.json" <<'PY'
import json, sys
results = {}
for path in sys.argv[1:]:
    results.update({r["command"]: r["median"] for r in json.load(open(path))["results"]})
big, small = results["compile into 32 MiB"], results["compile into 1 MiB"]
copy, undo = results["cp 32 MiB + sync"], results["undo in 32 MiB"]
def goal(name, value, limit):
    print(f"  {name} {value:.2f} (goal <= {limit}): {'met' if value <= limit else 'NOT met'}")
print(f"median: compile 32 MiB {big*1000:.1f} ms, 1 MiB {small*1000:.1f} ms, "
      f"cp + sync {copy*1000:.1f} ms, undo {undo*1000:.1f} ms")
goal("compile 32 MiB / 1 MiB", big / small, 1.2)
goal("compile 32 MiB / cp + sync", big / copy, 0.25)
goal("undo / compile 1 MiB", undo / small, 1.2)
goal("undo / cp + sync", undo / copy, 0.25)
PY

/usr/bin/time -v "${compile[@]}" 2>"$work/time.txt" >/dev/null
peak_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
faults=$(awk -F': ' '/Minor \(reclaiming a frame\) page faults/ {print $2}' "$work/time.txt")
echo "peak resident memory: ${peak_kb} KiB, the ROM's pages it touched included" \
  "(goal: under 8 MiB plus those); ${faults} minor page faults"
