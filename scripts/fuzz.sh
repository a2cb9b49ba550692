#!/usr/bin/env bash
# Runs one fuzz target under libFuzzer, AddressSanitizer and UBSan:
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
# TARGET is a file name of fuzz/targets/ without ".cpp" ("list" lists them).
# The clang build lives in build/fuzz (PELLORA_BUILD_DIR overrides build/).
# The working corpus, build/fuzz/corpus/TARGET, starts from the project's
# seeds (fuzz/corpus/TARGET, fuzz/regressions/TARGET) and the shared test
# data; new findings land in build/fuzz/findings/TARGET.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pellora_root=$root
source "$root/scripts/build-env.sh"
target=${1:?usage: fuzz.sh TARGET SECONDS [libFuzzer options]}
if [ "$target" = list ]; then
  for f in "$root"/fuzz/targets/*.cpp; do basename "$f" .cpp; done
  exit 0
fi
seconds=${2:?usage: fuzz.sh TARGET SECONDS [libFuzzer options]}
shift 2
[ -f "$root/fuzz/targets/$target.cpp" ] || { echo "fuzz.sh: no target $target" >&2; exit 2; }

bash "$root/scripts/install-deps.sh"
build=${PELLORA_BUILD_DIR:-$root/build}/fuzz
mkdir -p "$build"
CC=clang-14 CXX=clang++-14 pellora_configure "$build" -DPELLORA_FUZZ=ON -DPELLORA_BUILD_TESTS=OFF \
  -DPELLORA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target "fuzz_$target"

# Seeds from the shared test data, by the kinds of file the target reads.
testdata=$(cd "$root/.." && pwd)/shared/testdata
seed_patterns() {
  case "$1" in
    gerber) echo '*.gbr *.grb *.gbx *.gtl *.art *.pho *.gdo' ;;
    excellon|drill_format) echo '*.drl *.exc *.ncd *.cnc *.drd *.xln' ;;
    reports) echo '*.rep *.drr *.txt' ;;
    ipc) echo '*.ipc *.d356' ;;
    odb_features) echo 'features' ;;
    odb_matrix) echo 'matrix info' ;;
    odb_profile) echo 'profile stephdr' ;;
    odb_compressed) echo '*.Z' ;;
    archive) echo '*.zip *.tgz *.tar *.7z *.rar' ;;
    result_json) echo '*.json' ;;
    bom_xls) echo '*.xls' ;;
    bom_xlsx) echo '*.xlsx' ;;
    font) echo 'standard' ;;
    *) echo '' ;;
  esac
}
corpus="$build/corpus/$target"
findings="$build/findings/$target"
mkdir -p "$corpus" "$findings"
# Inputs that the replay skips (they wait for a fix elsewhere) would only
# make the fuzzer time out again, so they are no seeds either.
skip="$root/fuzz/regressions/replay-skip.txt"
for seeds in "$root/fuzz/corpus/$target" "$root/fuzz/regressions/$target"; do
  [ -d "$seeds" ] || continue
  for f in "$seeds"/*; do
    [ -f "$f" ] || continue
    grep -qxF "$target/$(basename "$f")" "$skip" 2>/dev/null && continue
    cp -n "$f" "$corpus/"
  done
done
# The target's own seeds stay small; the shared files are copied up to
# 256 KiB each, under a name made from their path.
for pattern in $(seed_patterns "$target"); do
  for dir in "$testdata" "$root/resources" "$root/samples"; do
    [ -d "$dir" ] || continue
    find "$dir" -type f -name "$pattern" -size -256k -print0 | while IFS= read -r -d '' f; do
      cp -n "$f" "$corpus/seed-$(echo "$f" | md5sum | cut -c1-12)"
    done
  done
done

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TMPDIR=${TMPDIR:-$build/tmp}
mkdir -p "$TMPDIR"
# Bounded time and memory per input: what takes longer or grows larger is a
# finding as well.
cd "$findings"
exec "$build/fuzz/fuzz_$target" "$corpus" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
  -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
  -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 "$@"
