#!/usr/bin/env bash
# Times a conversion in the window (win64, under wine64 on a private Xvfb) at verbosity 0
# and at verbosity 2; target: verbosity 2 at most twice verbosity 0.
#   bench/bench_window_log.sh [gen_repository.py options...]   (default 20,000 revisions)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../scripts/lib.sh
. "$ROOT/scripts/lib.sh"
ensure_packages g++-mingw-w64-x86-64 wine64 xvfb python3 cmake ninja-build

build=${BENCH_WIN64_BUILD:-$ROOT/build/bench-win64}
cmake -S "$ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNEL_TESTS=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" --target bench_window_log tcsim_main tcsim_core >/dev/null

work=$(mktemp -d /tmp/varnel-bench-window.XXXXXX)
trap 'stop_display; rm -rf "$work"' EXIT
[ $# -gt 0 ] || set -- --files 400 --revisions 50
root=$(python3 "$ROOT/bench/gen_repository.py" "$work/repository" "$@")
mkdir -p "$work/temp"

init_wine_prefix
unset DISPLAY
start_display
TCSIM_REPOSITORY=$(windows_path "$work/repository") TMP=$(windows_path "$work/temp") \
  "$ROOT/scripts/wine-run" "$build/bin/bench_window_log.exe" "$root" \
  "$(windows_path "$work/out.svndump")" 2
