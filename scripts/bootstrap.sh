#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian machine.
# Idempotent: a second run installs nothing.
set -euo pipefail

packages=(cmake make python3 g++ clang libclang-rt-14-dev
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
  googletest libgtest-dev libbenchmark-dev
  wine wine32:i386 xvfb xauth x11-utils imagemagick locales
  fonts-wqy-microhei fonts-wqy-zenhei)

missing=()
need_i386=0
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "$need_i386" = 1 ] || [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  echo "bootstrap: installing ${missing[*]:-i386 architecture}"
  $sudo dpkg --add-architecture i386
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

# Wine's ANSI and OEM code pages follow the host locale: Chinese file names
# need zh_CN (936/936), and the self-removal tests run under en_US (1252/437)
# and ru_RU (1251/866) as well.
for name in zh_CN en_US ru_RU; do
  if ! locale -a 2>/dev/null | grep -qi "^$name\.utf-\?8\$"; then
    echo "bootstrap: generating the $name.UTF-8 locale"
    sudo=""
    [ "$(id -u)" = 0 ] || sudo=sudo
    $sudo localedef -i "$name" -f UTF-8 "$name.UTF-8"
  fi
done
