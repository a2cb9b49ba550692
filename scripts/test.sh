#!/usr/bin/env bash
# Installs the dependencies, configures, builds with every core and runs the
# whole test suite, then the readers of outside input a second time under
# the sanitizers. Exits non-zero on any failure. Prints how long each phase
# took: wall seconds and the CPU seconds (user + system) of its processes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLORA_BUILD_DIR:-$root/build}
jobs=$(nproc)
pellora_root=$root
source "$root/scripts/build-env.sh"

# CPU seconds used so far by the processes this script waited for (the
# builtin must run in this shell, not in a pipeline's subshell).
times_file=$(mktemp)
trap 'rm -f "$times_file" "$times_file.cpu"' EXIT
child_cpu() {
  times > "$times_file"
  tail -1 "$times_file" | awk '{ t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] } printf "%.0f", t }'
}
phase_start=$SECONDS
child_cpu > "$times_file.cpu"
phase_cpu=$(cat "$times_file.cpu")
phase() {
  local cpu
  child_cpu > "$times_file.cpu"
  cpu=$(cat "$times_file.cpu")
  phase_used=$((cpu - phase_cpu))
  echo "== $1: $((SECONDS - phase_start)) s wall, $phase_used s CPU"
  phase_start=$SECONDS
  phase_cpu=$cpu
}

bash "$root/scripts/install-deps.sh"
phase "install check"

# build_report TREE: where the build just done in TREE spent its CPU time
# (its steps' share of the phase's CPU seconds); log_size TREE before it.
log_size() { stat -c %s "$1/.ninja_log" 2>/dev/null || echo 0; }
build_report() { python3 "$root/scripts/build_times.py" "$1" --since "$log_before" --cpu "$phase_used"; }

# Benchmarks are built by scripts/bench.sh, not by the test command.
pellora_configure "$build" -DPELLORA_BUILD_BENCH=OFF
phase "configure"
log_before=$(log_size "$build")
cmake --build "$build" -j "$jobs"
phase "build"
build_report "$build"

# Tests write nothing outside the build tree.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$build/xdg-runtime}
export XDG_CACHE_HOME=${XDG_CACHE_HOME:-$build/xdg-cache}
export XDG_DATA_HOME=${XDG_DATA_HOME:-$build/xdg-data}
export XDG_CONFIG_HOME=${XDG_CONFIG_HOME:-$build/xdg-config}
# Temporary files too (GoogleTest's TempDir() and mkdtemp), so that two build
# trees testing at once never share a scratch folder.
export TEST_TMPDIR=${TEST_TMPDIR:-$build/tmp}
export TMPDIR=${TMPDIR:-$build/tmp}
# One shader cache for the run's drawing tests (see
# platform/testsupport/TestShaderCache.h): each GL context compiled the same
# shaders again, about half of a drawing test's CPU time.
export MESA_SHADER_CACHE_DIR=${MESA_SHADER_CACHE_DIR:-$build/mesa-shader-cache}
export MESA_SHADER_CACHE_DISABLE=false
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$TEST_TMPDIR" "$TMPDIR" \
  "$MESA_SHADER_CACHE_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Each test program runs once with all of its registered cases (a process
# per case spent most of the phase starting programs), then the tests that
# are not cases of a program run through ctest; `ctest -R <case>` still runs
# one case alone.
python3 "$root/scripts/run_tests.py" "$build" -j "$jobs" --timeout 600
phase "tests"

# run_listed LABEL TREE NAME...: runs the test programs NAME of build tree
# TREE side by side, each into a log of its own that is shown when it fails;
# fails when any failed.
run_listed() {
  local label=$1 tree=$2 name failed=0
  shift 2
  local logs="$tree/logs"
  rm -rf "$logs" && mkdir -p "$logs"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} \
    sh -c 'cd "$1/tests" && if ./"$2" --gtest_brief=1 > "$3/$2.log" 2>&1; then echo "== $2 ($4): passed"; else echo "== $2 ($4): FAILED"; touch "$3/$2.failed"; fi' \
    _ "$tree" {} "$logs" "$label"
  for name in "$@"; do
    if [ -e "$logs/$name.failed" ]; then
      failed=1
      echo "== $name ($label) output:"
      cat "$logs/$name.log"
    fi
  done
  return "$failed"
}

# The readers of outside files run a second time under AddressSanitizer and
# UndefinedBehaviorSanitizer: the test programs listed in
# scripts/sanitized-tests.txt, built in a build tree of their own.
mapfile -t sanitized < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$root/scripts/sanitized-tests.txt")
if [ "${#sanitized[@]}" -gt 0 ]; then
  asan="$build/sanitized"
  # Unoptimised with line tables only: the sanitizers' reports keep file and
  # line, the build costs half of an -O1 one, and these programs run about
  # as fast as at -O1 (measured). Assertions stay on.
  pellora_configure "$asan" -DPELLORA_SANITIZE=ON -DPELLORA_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DCMAKE_C_FLAGS_DEBUG="-O0 -g1"
  phase "sanitized configure"
  log_before=$(log_size "$asan")
  cmake --build "$asan" -j "$jobs" --target "${sanitized[@]}"
  phase "sanitized build"
  build_report "$asan"
  # The shader cache's writer thread is not vouched for under the
  # sanitizers: their runs compile their shaders as before.
  unset MESA_SHADER_CACHE_DIR
  export MESA_SHADER_CACHE_DISABLE=true
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  failed=0
  run_listed sanitized "$asan" "${sanitized[@]}" || failed=1
  phase "sanitized tests"
  [ "$failed" -eq 0 ] || { echo "sanitized tests failed" >&2; exit 1; }
fi

# The threaded programs run a third time under ThreadSanitizer: those listed
# in scripts/thread-sanitized-tests.txt, built alone in a tree of their own at
# -O1 (fast enough, stacks still exact). Any report fails its program (exit
# status 66) and so the run.
mapfile -t threaded < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$root/scripts/thread-sanitized-tests.txt")
if [ "${#threaded[@]}" -gt 0 ]; then
  tsan="$build/thread-sanitized"
  pellora_configure "$tsan" -DPELLORA_SANITIZE_THREAD=ON -DPELLORA_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1"
  phase "thread-sanitized configure"
  log_before=$(log_size "$tsan")
  cmake --build "$tsan" -j "$jobs" --target "${threaded[@]}"
  phase "thread-sanitized build"
  build_report "$tsan"
  # Qt, glib, D-Bus and Mesa are not built for the checker: its suppressions
  # leave their calls unchecked, by library (scripts/thread-sanitizer.supp).
  export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=0:second_deadlock_stack=1:exitcode=66:suppressions=$root/scripts/thread-sanitizer.supp}
  failed=0
  run_listed thread-sanitized "$tsan" "${threaded[@]}" || failed=1
  phase "thread-sanitized tests"
  [ "$failed" -eq 0 ] || { echo "thread-sanitized tests failed" >&2; exit 1; }
fi
