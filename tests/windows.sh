#!/usr/bin/env bash
# Builds the programs and the tests for 64-bit Windows with MinGW-w64 in
# build-windows/ and runs the tests under Wine. What it needs beyond CMake,
# the MinGW-w64 compiler and Wine (packages g++-mingw-w64-x86-64-posix and
# wine64), is installed with apt-get first when it is missing, as root or
# through sudo; GoogleTest is built for Windows from Debian's sources in
# /usr/src/googletest (package googletest), once, into the build folder.
# Wine keeps its prefix in the build folder too; one Wine server, started
# before any Windows program runs, serves them all until the script ends.
#
# Usage: tests/windows.sh [ctest arguments...]   (e.g. -R Segdur2)
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/install_missing.sh
root=$(pwd)
build=$root/build-windows
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || need+=(g++-mingw-w64-x86-64-posix)
[ -x "$wine" ] || need+=(wine64)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
install_missing tests/windows.sh "the Windows tests" "${need[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
toolchain=$root/cmake/mingw-w64-x86_64.cmake

# GoogleTest for Windows, built once.
gtest=$build/googletest
if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$build/googletest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -DCMAKE_INSTALL_PREFIX="$gtest"
  cmake --build "$build/googletest-build" -j "$jobs"
  cmake --install "$build/googletest-build"
fi

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$gtest" -DSEGDUR_WERROR=ON
cmake --build "$build" -j "$jobs"

# Wine: its prefix here, not in the home folder; quiet. One server for every
# run, started before any (with the clock running) and stopped at the end;
# Wine's services are started here too, away from ctest's output pipes,
# which they would otherwise hold open.
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
mkdir -p "$WINEPREFIX"
"$wineserver" -k >/dev/null 2>&1 || true   # one left by an interrupted run
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
"$wineserver" -p </dev/null >/dev/null 2>&1
"$wine" cmd /c exit 0 </dev/null >/dev/null 2>&1   # makes the prefix on the first run
(cd "$build" && ctest --output-on-failure --no-tests=error -j "$jobs" "$@")
