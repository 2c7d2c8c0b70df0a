#!/usr/bin/env bash
# Installs the Debian packages Stillshot builds and runs with, when any is missing. Safe to run again.
# `setup.sh --web [BULLET_SOURCE_DIR]` also installs the browser build's toolchain and fetches
# Bullet's source for it.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libbullet-dev libglm-dev nlohmann-json3-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libepoxy-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0 fonts-dejavu-core
  xvfb xdotool mold
  clang libclang-rt-14-dev
)
# `--docs`: also what scripts/walkthrough.py takes its pictures with.
if [ "${1:-}" = "--docs" ]; then
  packages+=(imagemagick)
fi

# The browser build, only with `setup.sh --web` (scripts/web.sh and CI): Debian's emscripten, a
# headless chromium for the browser test, and what fetches Bullet's source package (dpkg-dev).
web_packages=(emscripten chromium dpkg-dev nodejs)

run_as_root=()
if [ "$(id -u)" -ne 0 ]; then
  run_as_root=(sudo)
fi

install_missing() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${run_as_root[@]}" apt-get update -qq
  "${run_as_root[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}

# Bullet's Debian source package, unpacked into $1 (once): the web build compiles it with
# emscripten. A private apt configuration holds the deb-src entry, so the system's sources stay
# as they are.
fetch_bullet_source() {
  local into=$1
  if [ -f "$into/CMakeLists.txt" ]; then
    return 0
  fi
  local apt_dir
  apt_dir=$(mktemp -d)
  # apt's download user must reach the private lists and the folder the source lands in.
  chmod 755 "$apt_dir"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d"
  local sources
  for sources in /etc/apt/sources.list /etc/apt/sources.list.d/*; do
    [ -f "$sources" ] || continue
    case "$sources" in
      *.sources) sed -e 's/^Types: deb$/Types: deb-src/' "$sources" >"$apt_dir/sources.list.d/$(basename "$sources")" ;;
      *.list) sed -n -e 's/^deb \(.*debian.*\)$/deb-src \1/p' "$sources" >"$apt_dir/sources.list.d/$(basename "$sources")" ;;
    esac
  done
  grep -l 'debian' "$apt_dir"/sources.list.d/* >/dev/null || { echo "setup: no Debian source entry to fetch Bullet from" >&2; return 1; }
  find "$apt_dir/sources.list.d" -type f ! -exec grep -q 'debian' {} \; -delete
  local options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
                 -o "Dir::State::Lists=$apt_dir/lists")
  echo "setup: fetching Bullet's source package"
  apt-get "${options[@]}" update -qq
  local work
  work=$(mktemp -d)
  chmod 755 "$work"
  (cd "$work" && apt-get "${options[@]}" source -qq bullet >/dev/null)
  mkdir -p "$(dirname "$into")"
  rm -rf "$into"
  mv "$work"/bullet-*/ "$into"
  rm -rf "$work" "$apt_dir"
}

install_missing "${packages[@]}"
if [ "${1:-}" = "--web" ]; then
  install_missing "${web_packages[@]}"
  fetch_bullet_source "${2:-build-web/bullet-source}"
fi
