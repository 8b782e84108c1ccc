#!/usr/bin/env bash
# Builds the project in build/ and runs every test. What the tests need
# beyond a compiler and CMake (GoogleTest, faketime) is installed with
# apt-get first when it is missing, as root or through sudo; where that is
# not possible the script stops and names the packages to install.
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/install_missing.sh

has_gtest() {
  local prefix
  for prefix in /usr /usr/local; do
    [ -f "$prefix/include/gtest/gtest.h" ] && return 0
  done
  return 1
}

need=()
has_gtest || need+=(libgtest-dev)
command -v faketime >/dev/null 2>&1 || need+=(faketime)
# The exFAT volume of the FUSE test, which mounts it and so runs as root
# alone; without these packages that test is skipped.
if [ "$(id -u)" -eq 0 ]; then
  PATH=$PATH:/usr/sbin:/sbin command -v mkfs.exfat >/dev/null 2>&1 || need+=(exfatprogs)
  PATH=$PATH:/usr/sbin:/sbin command -v mount.exfat-fuse >/dev/null 2>&1 || need+=(exfat-fuse)
fi

install_missing tests/run.sh "the tests" "${need[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure --no-tests=error -j "$jobs")
