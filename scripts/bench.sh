#!/usr/bin/env bash
# Builds the Google Benchmark programs (build/bench/) and runs the ones named,
# or lists them when none is named. Benchmarks are not part of the test
# command; their figures are CPU times, so run them on a quiet machine.
#   bash scripts/bench.sh                 # build, then list the programs
#   bash scripts/bench.sh pad_width grid  # build, then run these two
# Arguments after "--" go to every program (e.g. --benchmark_repetitions=5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLORA_BUILD_DIR:-$root/build}
source "$root/scripts/build-env.sh"

bash "$root/scripts/install-deps.sh"
pellora_configure "$build" -DPELLORA_BUILD_BENCH=ON
cmake --build "$build" -j "$(nproc)"

names=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do names+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
if [ ${#names[@]} -eq 0 ]; then
  echo "bench: built; the programs in $build/bench:"
  find "$build/bench" -maxdepth 1 -type f -executable -printf '  %f\n' | sort
  exit 0
fi
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$build/xdg-runtime}
export XDG_CACHE_HOME=${XDG_CACHE_HOME:-$build/xdg-cache}
export MESA_SHADER_CACHE_DISABLE=true
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME"; chmod 700 "$XDG_RUNTIME_DIR"
for n in "${names[@]}"; do
  echo "== $n"
  "$build/bench/$n" "$@"
done
