#!/usr/bin/env bash
# Long fuzz run: every libFuzzer target for SECONDS (default 600), corpus kept in
# build/fuzz-long between runs.
#   bench/fuzz_long.sh [SECONDS]
exec "$(dirname "$0")/../tests/fuzz/build.sh" "${1:-600}" "$(dirname "$0")/../build/fuzz-long"
