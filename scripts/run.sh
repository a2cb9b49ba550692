#!/usr/bin/env bash
# Installs the dependencies, builds the program folder (the target "program":
# the programs, their libraries and data files, no tests) and runs the main job:
# the headless audit of the bundled sample board, or, given a job name and an
# input path, of that input (bash scripts/run.sh JOB INPUT).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLORA_BUILD_DIR:-$root/build}
pellora_root=$root
source "$root/scripts/build-env.sh"

bash "$root/scripts/install-deps.sh"
pellora_configure "$build"
cmake --build "$build" -j "$(nproc)" --target program

launcher="$build/bin/Pellora"
if [ ! -x "$launcher" ]; then
  echo "run: the build made no $launcher" >&2
  exit 1
fi
if [ $# -eq 0 ]; then
  set -- arduino-uno "$root/samples/arduino-uno"
fi
# The launcher's output is kept to tell a completed audit from a launcher
# that died: a signal gives a status of 128 + n, which reads like a count.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
set +e
"$launcher" "$@" | tee "$out"
status=${PIPESTATUS[0]}
set -e
# 0 to 250: the audit completed with that many result entries (250 stands for
# 250 or more); the launcher has printed the count. 251 to 255: a failure.
if [ "$status" -le 250 ]; then
  if ! grep -q '^Pellora: audit finished' "$out"; then
    echo "run: Pellora ended without finishing the audit (status $status)" >&2
    exit $((status == 0 ? 1 : status))
  fi
  exit 0
fi
exit "$status"
