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

(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)

# The readers of outside files run a second time under AddressSanitizer and
# UndefinedBehaviorSanitizer: the test programs listed in
# scripts/sanitized-tests.txt, built in a build tree of their own.
mapfile -t sanitized < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$root/scripts/sanitized-tests.txt")
if [ "${#sanitized[@]}" -gt 0 ]; then
  asan="$build/sanitized"
  asan_generator=()
  command -v ninja >/dev/null 2>&1 && [ ! -f "$asan/CMakeCache.txt" ] && asan_generator=(-G Ninja)
  # -O1 with line tables only: the sanitizers' reports keep file and line,
  # and the build costs about half of an -O2 -g one. Assertions stay on.
  cmake -S "$root" -B "$asan" "${asan_generator[@]}" -DPELLORA_SANITIZE=ON -DPELLORA_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1"
  cmake --build "$asan" -j "$jobs" --target "${sanitized[@]}"
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  for name in "${sanitized[@]}"; do
    echo "== $name (sanitized)"
    (cd "$asan/tests" && "./$name" --gtest_brief=1)
  done
fi
