#!/bin/sh
# Loads a generated stand-in repository (200,000 revisions by default) at verbosity 0 with
# an optimised build and reports time and memory.
#   bench/bench_load.sh [gen_repository.py options...]
# BENCH_BUILD_DIR (default build/bench-release) and BENCH_REPOSITORY (default a fresh
# folder under /tmp) override the folders.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build_dir=${BENCH_BUILD_DIR:-$source_dir/build/bench-release}
repository=${BENCH_REPOSITORY:-$(mktemp -d /tmp/varnel-bench.XXXXXX)}

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVARNEL_SANITIZE=OFF -DVARNEL_TESTS=OFF > "$build_dir.configure.log"
ninja -C "$build_dir" bench_load tcsim_main tcsim_core > /dev/null

root=$(python3 "$here/gen_repository.py" "$repository" "$@")

echo "repository: $repository ($(du -sh "$repository" | cut -f1))"
if [ -x /usr/bin/time ]; then
  TCSIM_REPOSITORY="$repository" /usr/bin/time -v "$build_dir/bin/bench_load" "$root" 0 \
    2> "$build_dir/time.log"
  grep -E 'Elapsed|Maximum resident' "$build_dir/time.log"
else
  TCSIM_REPOSITORY="$repository" python3 - "$build_dir/bin/bench_load" "$root" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
subprocess.run([sys.argv[1], sys.argv[2], "0"], check=True)
print("elapsed (whole process): %.2f s" % (time.monotonic() - start))
print("peak RSS of the process: %d KiB"
      % resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
fi
if [ -z "${BENCH_REPOSITORY:-}" ]; then rm -rf "$repository"; fi
