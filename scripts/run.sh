#!/usr/bin/env bash
# Installs the dependencies, builds the program folder and runs the main job.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLORA_BUILD_DIR:-$root/build}

bash "$root/scripts/install-deps.sh"
generator=()
command -v ninja >/dev/null 2>&1 && [ ! -f "$build/CMakeCache.txt" ] && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" ${PELLORA_CMAKE_ARGS:-}
cmake --build "$build" -j "$(nproc)"

launcher="$build/bin/Pellora"
if [ ! -x "$launcher" ]; then
  echo "run: the launcher is not built yet; the build provides the geometry engine and board model libraries (build/bin/libEngine.so, libBoardKit.so) and their tests." >&2
  exit 1
fi
exec "$launcher" "$@"
