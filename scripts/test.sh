#!/usr/bin/env bash
# Installs the dependencies, configures, builds with every core and runs the
# whole test suite, then the readers of outside input a second time under
# the sanitizers. Exits non-zero on any failure. Prints how long each phase
# took: wall seconds and the CPU seconds (user + system) of its processes.
#
# Options, to find the tests that fail only on a busy machine:
#   --load N     hold N more processes busy (stress-ng's CPU workers, on the
#                cores this script may use) while the tests run
#   --repeat N   run the tests N times in a row on the one build (every round
#                runs to its end); names what failed in each round at the end
# e.g. `taskset -c 0,1 bash scripts/test.sh --load 2 --repeat 3`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLORA_BUILD_DIR:-$root/build}
jobs=$(nproc)
load=0
repeat=1
while [ $# -gt 0 ]; do
  case $1 in
    --load) load=${2:?--load takes a number of processes}; shift 2 ;;
    --repeat) repeat=${2:?--repeat takes a number of rounds}; shift 2 ;;
    *) echo "usage: scripts/test.sh [--load N] [--repeat N]" >&2; exit 2 ;;
  esac
done
case "$load$repeat" in *[!0-9]*) echo "test.sh: --load and --repeat take whole numbers" >&2; exit 2 ;; esac
[ "$repeat" -ge 1 ] || { echo "test.sh: --repeat takes 1 or more" >&2; exit 2; }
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
# Always this tree's: a TMPDIR the caller had would be shared by every run.
export TEST_TMPDIR=$build/tmp
export TMPDIR=$build/tmp
# One shader cache for the run's drawing tests (see
# platform/testsupport/TestShaderCache.h): each GL context compiled the same
# shaders again, about half of a drawing test's CPU time.
export MESA_SHADER_CACHE_DIR=${MESA_SHADER_CACHE_DIR:-$build/mesa-shader-cache}
export MESA_SHADER_CACHE_DISABLE=false
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$TEST_TMPDIR" "$TMPDIR" \
  "$MESA_SHADER_CACHE_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The sanitized builds are compiled by clang where it is installed: at -O0 it
# generates code in about 60 % of the time gcc takes, and its sanitizers are
# the reference ones (scripts/install-deps.sh installs it).
# They use no precompiled headers there: with AddressSanitizer's code
# generation a clang unit compiles in about the same time with or without
# one (measured: -7 % to +8 % a unit), and clang's precompiled header names
# the clone's absolute paths, so every unit that used one missed the
# compiler cache in any other clone of the same sources.
sanitizer_compiler=()
if command -v clang++-14 >/dev/null 2>&1 && command -v clang-14 >/dev/null 2>&1; then
  sanitizer_compiler=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
    -DPELLORA_TEST_PCH=OFF -DPELLORA_DESKSHELL_PCH=OFF -DPELLORA_AUDITCORE_PCH=OFF)
fi
listed() { sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$root/scripts/$1"; }
# The readers of outside files run a second time under AddressSanitizer and
# UndefinedBehaviorSanitizer: the test programs listed in
# scripts/sanitized-tests.txt, built in a build tree of their own. The
# threaded programs run a third time under ThreadSanitizer: those listed in
# scripts/thread-sanitized-tests.txt, in a third tree.
mapfile -t sanitized < <(listed sanitized-tests.txt)
mapfile -t threaded < <(listed thread-sanitized-tests.txt)
asan="$build/sanitized"
tsan="$build/thread-sanitized"
if [ "${#sanitized[@]}" -gt 0 ]; then
  # Unoptimised with line tables only: the sanitizers' reports keep file and
  # line, the build costs half of an -O1 one, and these programs run about
  # as fast as at -O1 (measured). Assertions stay on.
  pellora_configure "$asan" "${sanitizer_compiler[@]}" -DPELLORA_SANITIZE=ON -DPELLORA_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DCMAKE_C_FLAGS_DEBUG="-O0 -g1"
  phase "sanitized configure"
fi
if [ "${#threaded[@]}" -gt 0 ]; then
  # Unoptimised but for the libraries the programs spend their time in (as
  # in the AddressSanitizer tree): a unit compiles in about 60 % of its -O1
  # time under ThreadSanitizer.
  pellora_configure "$tsan" "${sanitizer_compiler[@]}" -DPELLORA_SANITIZE_THREAD=ON -DPELLORA_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DCMAKE_C_FLAGS_DEBUG="-O0 -g1"
  phase "thread-sanitized configure"
fi

# side_build LABEL TREE TARGET...: builds the targets of TREE into
# TREE.build.log and writes what it cost into TREE.build.report (wall and CPU
# seconds, then where the build spent them); fails as the build fails.
side_build() {
  local label=$1 tree=$2 start=$SECONDS cpu0 cpu1 before status=0
  shift 2
  before=$(log_size "$tree")
  # As in phase: the builtin must run in this shell, not in a substitution's.
  child_cpu > "$times_file.side"
  cpu0=$(cat "$times_file.side")
  cmake --build "$tree" -j "$jobs" --target "$@" > "$tree.build.log" 2>&1 || status=$?
  child_cpu > "$times_file.side"
  cpu1=$(cat "$times_file.side")
  {
    echo "== $label: $((SECONDS - start)) s wall, $((cpu1 - cpu0)) s CPU (beside the tests)"
    python3 "$root/scripts/build_times.py" "$tree" --since "$before" --cpu "$((cpu1 - cpu0))"
  } > "$tree.build.report" 2>&1
  return "$status"
}
# The sanitized builds run beside the release tests at the lowest priority:
# the tests leave cores idle while they wait for windows, servers and the last
# long programs, and the builds take that time instead of a phase of their own.
side_builds() {
  if [ "${#sanitized[@]}" -gt 0 ]; then side_build "sanitized build" "$asan" "${sanitized[@]}" || return 1; fi
  if [ "${#threaded[@]}" -gt 0 ]; then side_build "thread-sanitized build" "$tsan" "${threaded[@]%%=*}" || return 2; fi
}
rm -f "$asan.build.report" "$tsan.build.report"
( trap - EXIT; times_file=$(mktemp); trap 'rm -f "$times_file" "$times_file.side"' EXIT; renice -n 19 $BASHPID > /dev/null; side_builds ) &
side_pid=$!

# --load: stress-ng's CPU workers, at the tests' own priority, on the cores
# this script may use (they inherit its CPU affinity), for as long as the
# tests run; ended with the script.
stress_pid=
if [ "$load" -gt 0 ]; then
  command -v stress-ng >/dev/null 2>&1 || { echo "test.sh: --load needs stress-ng (scripts/install-deps.sh)" >&2; exit 2; }
  stress-ng --cpu "$load" --quiet &
  stress_pid=$!
  trap 'rm -f "$times_file" "$times_file.cpu"; kill "$stress_pid" 2>/dev/null || true' EXIT
  echo "== $load CPU workers of stress-ng hold the cores busy while the tests run"
fi

# run_listed TREE NAME...: runs the test programs NAME of build tree TREE
# whole (NAME=FILTER: the cases of a GoogleTest filter), side by side and the
# longest first, each into a log of its own that is shown when it fails;
# fails when any failed.
run_listed() {
  local tree=$1
  shift
  python3 "$root/scripts/run_tests.py" "$tree" -j "$jobs" --programs "$@"
}

# The sanitized programs, each phase with its sanitizer's settings (in a
# subshell, so that a next round's release tests keep the run's own).
sanitized_tests() {
  # The release run's shader cache serves this run too: a drawing test made
  # a GL context per picture, and each compiled the same shaders again (for
  # most of the time of boardkit_model_test's picture cases here). Its runs under
  # AddressSanitizer showed no report from the cache or its writer thread.
  # A global defined in two of our modules (the small platform library is
  # linked into more than one shared library) is one object to the loader;
  # only two definitions of different sizes are a fault.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_odr_violation=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  run_listed "$asan" "${sanitized[@]}"
}
# Any ThreadSanitizer report fails its program (exit status 66) and so the run.
thread_sanitized_tests() {
  # The shader cache's writer thread is not vouched for under
  # ThreadSanitizer: this run compiles its shaders as before.
  unset MESA_SHADER_CACHE_DIR
  export MESA_SHADER_CACHE_DISABLE=true
  # Qt, glib, D-Bus and Mesa are not built for the checker: its suppressions
  # leave their calls unchecked, by library (scripts/thread-sanitizer.supp).
  export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=0:second_deadlock_stack=1:exitcode=66:suppressions=$root/scripts/thread-sanitizer.supp}
  run_listed "$tsan" "${threaded[@]}"
}

# Each test program runs once with all of its registered cases (a process
# per case spent most of the phase starting programs), then the tests that
# are not cases of a program run through ctest; `ctest -R <case>` still runs
# one case alone.
release_tests() {
  python3 "$root/scripts/run_tests.py" "$build" -j "$jobs" --timeout 600
}

# round_phase ROUND LABEL FUNCTION: runs one phase of a round into the
# output and the round's log; false when it failed.
rounds_log=$build/test-rounds.log
: > "$rounds_log"
round_phase() {
  local round=$1 label=$2 status=0
  local log="$build/test-round-$round-${3//_/-}.log"
  ( "$3" ) 2>&1 | tee "$log" || status=$?
  [ "$repeat" -gt 1 ] && label="$label, round $round of $repeat"
  phase "$label"
  if [ "$status" -ne 0 ]; then
    { echo "round $round: $label failed:"; grep -E '^== (failed: |[^ ]+: FAILED|not built: )' "$log" | sed 's/^/  /'; } \
      >> "$rounds_log"
    return 1
  fi
}

tests_status=0
round_phase 1 "tests" release_tests || tests_status=1
side_status=0
wait "$side_pid" || side_status=$?
phase "sanitized builds, waited for after the tests (CPU: the whole builds)"
for tree in "$asan" "$tsan"; do
  if [ -f "$tree.build.report" ]; then cat "$tree.build.report"; fi
done
if [ "$side_status" -ne 0 ]; then
  failed_tree=$asan
  [ "$side_status" -eq 2 ] && failed_tree=$tsan
  echo "== the build of $failed_tree failed:"
  grep -v '^\[[0-9]*/[0-9]*\] ' "$failed_tree.build.log" | tail -300
  exit 1
fi
# One round alone stops at its first failed phase, as a CI run does.
[ "$repeat" -gt 1 ] || [ "$tests_status" -eq 0 ] || exit 1

failed_rounds=0
for round in $(seq 1 "$repeat"); do
  status=$tests_status
  if [ "$round" -gt 1 ]; then
    status=0
    round_phase "$round" "tests" release_tests || status=1
  fi
  if [ "${#sanitized[@]}" -gt 0 ] && { [ "$status" -eq 0 ] || [ "$repeat" -gt 1 ]; }; then
    round_phase "$round" "sanitized tests" sanitized_tests || { status=1; echo "sanitized tests failed" >&2; }
  fi
  if [ "${#threaded[@]}" -gt 0 ] && { [ "$status" -eq 0 ] || [ "$repeat" -gt 1 ]; }; then
    round_phase "$round" "thread-sanitized tests" thread_sanitized_tests ||
      { status=1; echo "thread-sanitized tests failed" >&2; }
  fi
  [ "$status" -eq 0 ] || failed_rounds=$((failed_rounds + 1))
  [ "$repeat" -gt 1 ] || [ "$status" -eq 0 ] || exit 1
done
if [ "$repeat" -gt 1 ]; then
  echo "== $((repeat - failed_rounds)) of $repeat rounds passed"
  sed 's/^/   /' "$rounds_log"
fi
[ "$failed_rounds" -eq 0 ]
