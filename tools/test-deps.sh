#!/bin/sh
# Makes sure the Debian packages the build and the tests need are installed:
# installs what is missing when run as root, otherwise says what to install.
# With --build only those that build the door and lkpcheck (make demo, make
# install).
set -eu

# libvectorscan-dev and pkg-config build the door itself (its callers-log
# search); clang and libclang-rt-14-dev (libFuzzer, the clang sanitizer
# runtimes) are for `make fuzz`; libfaketime runs the door on a sped-up clock
# in the time-limit test, and faketime is its command for trying that by
# hand; ripgrep is for `make bench`; util-linux's flock for the telnet door
# server of examples/telnet; fp-compiler (Free Pascal) checks the Mystic
# record tables against the host's own record layout; nodejs runs the
# ENiGMA½ module's tests; chromium loads the who's-online web page in its
# test.
build_packages="cmake make g++ pkg-config libvectorscan-dev"
packages="$build_packages libgtest-dev libgmock-dev libbenchmark-dev python3 python3-pyte clang libclang-rt-14-dev faketime libfaketime ripgrep util-linux fp-compiler nodejs chromium"
purpose="build and test Lookabout"
if [ "${1:-}" = "--build" ]; then
  packages=$build_packages
  purpose="build Lookabout"
fi

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing missing packages:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y --no-install-recommends $missing ||
    { apt-get update && apt-get install -y --no-install-recommends $missing; }
  exit 0
fi

echo "These Debian packages are needed to $purpose:$missing" >&2
echo "Install them with:  sudo apt-get install$missing" >&2
exit 1
