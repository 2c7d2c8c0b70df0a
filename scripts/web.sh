#!/usr/bin/env bash
# Builds the browser build into build-web/ (the page, stillshot.js, .wasm and .data) and serves it
# on this machine only, at http://127.0.0.1:8080/ unless told otherwise.
#
#   scripts/web.sh                 build and serve on 127.0.0.1
#   scripts/web.sh --host ADDRESS  serve on ADDRESS instead (0.0.0.0: every network this machine is
#                                  on, for a phone on the same network - your explicit choice)
#   scripts/web.sh --port N        serve on port N (default 8080)
#   scripts/web.sh --build-only    build the page and stop
#   scripts/web.sh --test          build everything, run the unit tests under Node and the browser
#                                  test on headless chromium
set -euo pipefail
cd "$(dirname "$0")/.."

host=127.0.0.1
port=8080
mode=serve
while [ $# -gt 0 ]; do
  case "$1" in
    --host) host=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --build-only) mode=build; shift ;;
    --test) mode=test; shift ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh --web build-web/bullet-source

# Debian's emscripten finds its JavaScript tools (acorn) through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
jobs=${STILLSHOT_JOBS:-3}
if [ ! -f build-web/build.ninja ]; then
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DSTILLSHOT_BENCH=OFF \
    -DSTILLSHOT_BULLET_SOURCE="$PWD/build-web/bullet-source" >/dev/null
fi

case "$mode" in
  serve|build)
    cmake --build build-web -j "$jobs" --target stillshot_web
    ;;
  test)
    cmake --build build-web -j "$jobs"
    # The engine's and the game's unit test programs, side by side.
    ctest --test-dir build-web --output-on-failure -j 2
    (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
    node --test --test-concurrency=1 tests/web/
    exit 0
    ;;
esac

if [ "$mode" = serve ]; then
  exec node scripts/serve-web.mjs build-web "$host" "$port"
fi
