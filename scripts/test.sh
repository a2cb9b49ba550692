#!/usr/bin/env bash
# Installs the dependencies, configures, builds with every core and runs the
# whole test suite. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLORA_BUILD_DIR:-$root/build}
jobs=$(nproc)

bash "$root/scripts/install-deps.sh"

generator=()
command -v ninja >/dev/null 2>&1 && [ ! -f "$build/CMakeCache.txt" ] && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" ${PELLORA_CMAKE_ARGS:-}
cmake --build "$build" -j "$jobs"

# Tests write nothing outside the build tree.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$build/xdg-runtime}
export XDG_CACHE_HOME=${XDG_CACHE_HOME:-$build/xdg-cache}
export XDG_DATA_HOME=${XDG_DATA_HOME:-$build/xdg-data}
export XDG_CONFIG_HOME=${XDG_CONFIG_HOME:-$build/xdg-config}
export MESA_SHADER_CACHE_DISABLE=true
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600
