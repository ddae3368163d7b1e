#!/usr/bin/env bash
# The sanitizer and fuzzing pass (`make check`): builds the Qt-free libraries,
# korvex-cli and their tests once with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of its own, runs those tests, then
# runs every fuzz target on the seed corpus in fuzz/NAME/corpus for a short while.
#   CHECK_DIR  build folder (build-check)      FUZZ_SECONDS  per target (20)
#   JOBS       parallel jobs (all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${CHECK_DIR:-build-check}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
seconds=${FUZZ_SECONDS:-20}

# -O1 keeps the sanitized tests quick without the long compile of -O2; a warning
# fails the check, so the libraries stay clean under clang.
CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Check \
  -DCMAKE_CXX_FLAGS_CHECK="-O1 -gline-tables-only" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DKORVEX_BUILD_GUI=OFF -DKORVEX_BUILD_BENCH=OFF -DKORVEX_BUILD_TESTS=ON \
  -DKORVEX_BUILD_FUZZ=ON -DKORVEX_SANITIZE=ON >/dev/null
cmake --build "$dir" -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$dir" && ctest --output-on-failure -j "$jobs")

artifacts=$dir/fuzz-artifacts
mkdir -p "$artifacts"
status=0
for fuzzer in "$dir"/bin/fuzz_*; do
  name=${fuzzer##*/fuzz_}
  seeds=fuzz/$name/corpus
  if [ ! -d "$seeds" ]; then
    echo "check: $fuzzer has no seed corpus in $seeds" >&2
    status=1
    continue
  fi
  # New inputs go to a scratch folder first, so the committed seeds stay as they are.
  found=$(mktemp -d)
  flags=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix="$artifacts/$name-")
  for dict in fuzz/"$name"/*.dict; do [ -e "$dict" ] && flags+=(-dict="$dict"); done
  echo "check: fuzzing $name for ${seconds}s"
  if ! "$fuzzer" "${flags[@]}" "$found" "$seeds" >"$artifacts/$name.log" 2>&1; then
    tail -n 40 "$artifacts/$name.log" >&2
    echo "check: $name failed; the input is in $artifacts" >&2
    status=1
  else
    grep -E 'stat::number_of_executed_units|Done [0-9]+ runs' "$artifacts/$name.log" | tail -n 1
  fi
  rm -rf "$found"
done
exit $status
