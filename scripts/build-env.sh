# Sourced by the build scripts: the compiler cache and the configure step
# they share.
#
# The compiler cache lives outside the source tree (the user's cache folder,
# or CCACHE_DIR when set), so that a fresh clone, a second build folder or a
# CI run on the same machine reuses what an earlier build compiled. Paths are
# hashed relative to the clone root and the working folder is not hashed, so
# the same sources compile to cache hits wherever the clone lies; the compiler
# is recognised by its content, not its time stamp.
pellora_root=${pellora_root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$pellora_root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export CCACHE_COMPILERCHECK=${CCACHE_COMPILERCHECK:-content}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}

# pellora_configure <build folder> [cmake arguments...]: configures the tree
# with Ninja (when present and the folder is new) and the user's
# PELLORA_CMAKE_ARGS after the given ones.
pellora_configure() {
  local build=$1; shift
  local generator=()
  command -v ninja >/dev/null 2>&1 && [ ! -f "$build/CMakeCache.txt" ] && generator=(-G Ninja)
  # shellcheck disable=SC2086
  cmake -S "$pellora_root" -B "$build" "${generator[@]}" "$@" ${PELLORA_CMAKE_ARGS:-}
}
