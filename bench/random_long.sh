#!/usr/bin/env bash
# Long random run: many seeded random repositories through varnel-cli, judged by svnadmin.
#   bench/random_long.sh [SEEDS] [FIRST_SEED] [BUILD_DIR]
# defaults: 500 seeds from 1000, build/native. Failing seeds are kept in
# build/random-long-failures with the command line that reproduces each.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SEEDS=${1:-500}
FIRST=${2:-1000}
BUILD=${3:-$ROOT/build/native}
KEEP=$ROOT/build/random-long-failures
mkdir -p "$KEEP"
exec python3 "$ROOT/tests/e2e/random_test.py" "$BUILD/bin/varnel-cli" "$BUILD/bin" \
  --seeds "$SEEDS" --first-seed "$FIRST" --keep "$KEEP"
