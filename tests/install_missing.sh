# Sourced by the test scripts. install_missing WHO WHAT PACKAGE...: installs
# the Debian PACKAGEs with apt-get, as root or through sudo; where that is
# not possible, says that WHO needs them for WHAT and exits with status 1.
# Nothing is done without a package.
install_missing() {
  local who=$1 what=$2
  shift 2
  [ $# -gt 0 ] || return 0
  local install=()
  if [ "$(id -u)" -eq 0 ]; then
    install=(env DEBIAN_FRONTEND=noninteractive)
  elif command -v sudo >/dev/null 2>&1; then
    install=(sudo env DEBIAN_FRONTEND=noninteractive)
  fi
  if [ ${#install[@]} -eq 0 ] || ! command -v apt-get >/dev/null 2>&1 ||
     ! { "${install[@]}" apt-get update -qq && "${install[@]}" apt-get install -y -qq "$@"; }; then
    echo "$who: $what need $*; install them (Debian: apt-get install $*) and run again" >&2
    exit 1
  fi
}
