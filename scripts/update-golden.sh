#!/usr/bin/env bash
# Renews tests/determinism/golden.json: plays every level of the build with the aiming bot and stores
# the hash of its trace. Run it when a change of behaviour is meant, and commit the file with it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
STILLSHOT_UPDATE_GOLDEN=1 build/tests/stillshot_tests --gtest_filter='Levels/DeterminismTest.*'
git --no-pager diff --stat -- tests/determinism/golden.json
