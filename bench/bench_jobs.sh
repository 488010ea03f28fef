#!/bin/sh
# Times check-outs through several client sessions (--jobs), with an optimised build, in
# interleaved rounds with the median of each reported:
#   wait j1 / wait j8  a history whose stand-in check-outs wait 2 ms each, as a networked
#                      server's round trip does: --jobs 1 against --jobs 8;
#   base / j1 / j4     the same history without the wait: the run before --jobs existed (built
#                      from BENCH_BASE, default the merge base with main), --jobs 1 and --jobs 4.
# Each run's dump is compared with the first: they must be byte for byte alike.
#   bench/bench_jobs.sh [gen_repository.py options...]   (default 1,000 files x 100 revisions)
# BENCH_BUILD_DIR, BENCH_WORK and BENCH_ROUNDS (default 3) as in bench_update.sh.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_common.sh"
bench_setup varnel-bench-jobs varnel-cli tcsim_main tcsim_core

base=${BENCH_BASE:-$(git -C "$source_dir" merge-base HEAD main)}
echo "== the run before --jobs: $base"
mkdir -p "$work/base-src"
git -C "$source_dir" archive "$base" | tar -x -C "$work/base-src"
base_build="$build_dir-base"
cmake -S "$work/base-src" -B "$base_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVARNEL_SANITIZE=OFF -DVARNEL_TESTS=OFF > "$base_build.configure.log"
ninja -C "$base_build" varnel-cli tcsim_main tcsim_core > /dev/null
base_cli="$base_build/bin/varnel-cli"

echo "== histories"
if [ $# -eq 0 ]; then set -- --files 1000 --revisions 100; fi
root=$(python3 "$here/gen_repository.py" "$work/plain" "$@")
python3 "$here/gen_repository.py" "$work/waiting" "$@" --latency-checkout 2 > /dev/null
echo "file revisions: $(python3 -c 'import json,sys; print(sum(len(f["revisions"]) for f in json.load(open(sys.argv[1]))["files"]))' "$work/plain/repository.json")"
mkdir -p "$work/temp"

# run NAME REPOSITORY CLI [OPTIONS...]: one timed conversion; its dump must be the first's.
run() {
  name=$1 repository=$2 program=$3
  shift 3
  python3 "$here/timed.py" "$work/$name.$round" env TCSIM_REPOSITORY="$work/$repository" \
    "$program" --root "$root" --output "$work/$name.svndump" --temp "$work/temp" \
    --verbosity 0 "$@" > /dev/null
  if [ ! -e "$work/first.svndump" ]; then mv "$work/$name.svndump" "$work/first.svndump"
  elif ! cmp -s "$work/$name.svndump" "$work/first.svndump"; then
    echo "$name: the dump differs from the first run's" >&2; exit 1
  else rm "$work/$name.svndump"; fi
}

rounds=${BENCH_ROUNDS:-3}
names="wait-j1 wait-j8 base j1 j4"
for round in $(seq "$rounds"); do
  run wait-j1 waiting "$cli" --jobs 1
  run wait-j8 waiting "$cli" --jobs 8
  run base plain "$base_cli"
  run j1 plain "$cli" --jobs 1
  run j4 plain "$cli" --jobs 4
done
echo "medians of $rounds rounds:"
for name in $names; do
  for round in $(seq "$rounds"); do cat "$work/$name.$round"; done | sort -n |
    sed -n "$(((rounds + 1) / 2))p" > "$work/$name.time"
  awk -v name="$name" '{
    printf "%-8s %9.3f s elapsed %9.3f s CPU   peak RSS %8d KiB\n", name, $1, $3 + $4, $2 }' \
    "$work/$name.time"
done
t() { cut -d' ' -f1 "$work/$1.time"; }
awk -v w1="$(t wait-j1)" -v w8="$(t wait-j8)" -v b="$(t base)" -v j1="$(t j1)" -v j4="$(t j4)" \
  'BEGIN {
    printf "2 ms a check-out: --jobs 8 takes %.3f of --jobs 1 (%.1fx as fast)\n", w8 / w1, w1 / w8
    printf "no wait: --jobs 1 takes %.3f of the run before; --jobs 4 %.3f of --jobs 1\n",
      j1 / b, j4 / j1
  }'
