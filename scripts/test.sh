#!/usr/bin/env bash
# Sets up, builds and runs every test (preset "default", in build/).
#
#   scripts/test.sh        the optimised build with debug information, and its suite
#   scripts/test.sh --ci   what continuous integration runs first (preset "ci", also in build/):
#                          the same optimisation without debug information, which compiles and
#                          links faster and makes the same code; the fuzz corpora's replays run
#                          in the sanitizer build's suite only, under the sanitizers
set -euo pipefail
cd "$(dirname "$0")/.."
preset=default
case "${1:-}" in
  "") ;;
  --ci) preset=ci ;;
  *) echo "test.sh: unknown option '$1' (try --ci)" >&2; exit 2 ;;
esac
bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
