#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer (preset
# "debug", in build-debug/) and runs the whole suite under them: any finding fails its test.
#
#   scripts/test-sanitized.sh        full debug information, for a debugger
#   scripts/test-sanitized.sh --ci   what continuous integration runs (preset "ci-sanitized", also in
#                                    build-debug/): -O1, which runs the suite in about half the time
#                                    and finds faults -O0 hides, and line tables only (-g1), enough
#                                    for the file and line of every frame of a sanitizer's report
set -euo pipefail
cd "$(dirname "$0")/.."
preset=debug
case "${1:-}" in
  "") ;;
  --ci) preset=ci-sanitized ;;
  *) echo "test-sanitized.sh: unknown option '$1' (try --ci)" >&2; exit 2 ;;
esac
bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
