#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the programs need.
# Idempotent and non-interactive; runs as root or through sudo; refreshes the
# package lists only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git mold
  libgtest-dev libgmock-dev libbenchmark-dev
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools libqt5opengl5-dev libqt5sql5 libqt5sql5-sqlite
  libthrift-dev thrift-compiler libboost-thread-dev libboost-system-dev libboost-date-time-dev
  libcrypto++-dev libjsoncpp-dev libpolyclipping-dev zlib1g-dev libminizip-dev
  libcurl4-openssl-dev libarchive-dev libarchive-tools
  libosmesa6-dev libgl-dev libopengl-dev libegl-dev libglu1-mesa-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  libpng-dev libjpeg-dev libsqlcipher-dev sqlcipher libxlsxwriter-dev libexpat1-dev
  xvfb xauth fontconfig fonts-dejavu-core fonts-wqy-microhei fonts-font-awesome
  python3 python3-xlwt python3-openpyxl python3-xlrd python3-thrift poppler-utils locales qttranslations5-l10n openssl zip unzip
  libgeos-dev
  libcpp-httplib-dev libsodium-dev libsqlite3-dev libssl-dev
  # bench/impedance_solver: the solvers it compares with, and X11 to drive transcalc
  atlc transcalc libx11-dev
  # The local service's design conversion plots KiCad boards with KiCad's own
  # pcbnew module; its test converts a demo board.
  kicad kicad-demos
  # The board view test compares a layer with gerbv's render of its file.
  gerbv
  # tests/desktop: a small window manager on the flows' Xvfb screen
  evilwm
  # scripts/test.sh --load: the busy cores that show a test depending on time
  stress-ng
)
# The sanitized test builds (scripts/test.sh) and the fuzz build
# (scripts/fuzz.sh) compile with clang, against its sanitizer and libFuzzer
# runtimes.
PACKAGES+=(clang-14 libclang-rt-14-dev)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

# Locales that the tests switch to: a decimal comma (de_DE) and the dotted
# and dotless i (tr_TR). Generated only when missing.
LOCALES=(de_DE.UTF-8 tr_TR.UTF-8)
generate_locales() {
  local need=()
  for l in "${LOCALES[@]}"; do
    local short="${l%%.*}.utf8"
    locale -a 2>/dev/null | grep -qx "$short" || need+=("$l")
  done
  [ ${#need[@]} -eq 0 ] && return 0
  for l in "${need[@]}"; do
    grep -qx "$l UTF-8" /etc/locale.gen 2>/dev/null || echo "$l UTF-8" | "${SUDO[@]}" tee -a /etc/locale.gen >/dev/null
  done
  echo "install-deps: generating locales ${need[*]}"
  "${SUDO[@]}" locale-gen
}

SUDO=()
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then SUDO=(sudo -n); fi
  generate_locales || echo "install-deps: could not generate ${LOCALES[*]}; the locale tests will skip" >&2
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO=(sudo -n); else
    echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo" >&2; exit 1; fi
fi

export DEBIAN_FRONTEND=noninteractive
echo "install-deps: installing ${missing[*]}"
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
generate_locales
