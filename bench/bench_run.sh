#!/bin/sh
# Times the conversion run itself against the check-out floor, without Subversion in the way:
# on a generated history (by default 100,000 file revisions of 3,500 bytes, each in a content
# file of its own so that the stand-in holds no text in memory; other bench/gen_repository.py
# options replace these), in interleaved rounds with the median of each reported:
# varnel-cli at verbosity 0 (dump and stream), loading alone (--list-authors) and the floor
# (bench/checkout_floor.cpp: each revision's bytes written to a file, read back into one output
# and the file deleted). The run less loading, set against the floor, is Varnel's own cost of
# the check-outs; the target is at most 1.2 x. Options (--time-zone, --rules ...) for the timed
# runs go in BENCH_OPTIONS; BENCH_COMPARE_OPTIONS times a second run with them beside the first.
#   bench/bench_run.sh [gen_repository.py options...]
# BENCH_BUILD_DIR, BENCH_WORK and BENCH_ROUNDS (default 5) as for bench_dump.sh.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_common.sh"
bench_setup varnel-bench-run varnel-cli tcsim_main tcsim_core checkout_floor

if [ $# -eq 0 ]; then set -- --files 1000 --revisions 100 --content-size 3500 --content files; fi
root=$(python3 "$here/gen_repository.py" "$work/repository" "$@")
mkdir -p "$work/temp" "$work/floor-temp"
python3 - "$work/repository/repository.json" "$work/floor" <<'PY'
import json, os, shutil, sys
repository = json.load(open(sys.argv[1], encoding="utf-8"))
source = os.path.dirname(sys.argv[1])
os.makedirs(sys.argv[2], exist_ok=True)
with open(os.path.join(sys.argv[2], "list"), "w") as listing:
    for f in repository.get("files", []):
        for r in f.get("revisions", []):
            target = os.path.join(sys.argv[2], str(r["id"]))
            if "content" in r:
                shutil.copyfile(os.path.join(source, r["content"]), target)
            else:
                open(target, "wb").write(r.get("text", "").encode())
            listing.write(target + "\n")
PY

run_cli() {  # run_cli NAME ROUND ARGS...: one timed run of varnel-cli
  name=$1 round=$2
  shift 2
  sync
  /usr/bin/time -f "%e %M %U %S" -o "$work/$name.$round" env TCSIM_REPOSITORY="$work/repository" \
    "$cli" --root "$root" --temp "$work/temp" --verbosity 0 "$@" >/dev/null
}

names="dump git loading floor"
[ -n "${BENCH_COMPARE_OPTIONS:-}" ] && names="$names compared"
rounds=${BENCH_ROUNDS:-5}
for round in $(seq "$rounds"); do
  # shellcheck disable=SC2086
  run_cli dump "$round" --output "$work/out.svndump" ${BENCH_OPTIONS:-}
  # shellcheck disable=SC2086
  run_cli git "$round" --format git --output "$work/out.fast-import" ${BENCH_OPTIONS:-}
  if [ -n "${BENCH_COMPARE_OPTIONS:-}" ]; then
    # shellcheck disable=SC2086
    run_cli compared "$round" --output "$work/compared.svndump" $BENCH_COMPARE_OPTIONS
  fi
  run_cli loading "$round" --list-authors
  sync
  /usr/bin/time -f "%e %M %U %S" -o "$work/floor.$round" \
    "$build_dir/bin/checkout_floor" "$work/floor/list" "$work/floor-temp" "$work/floor.out" >/dev/null
done
middle=$(((rounds + 1) / 2))
for name in $names; do
  for round in $(seq "$rounds"); do cat "$work/$name.$round"; done | sort -n |
    sed -n "${middle}p" > "$work/$name.time"
  awk -v name="$name" '{ printf "%-10s %8.2f s elapsed %8.2f s CPU   peak RSS %8d KiB\n",
    name, $1, $3 + $4, $2 }' "$work/$name.time"
done
# Within each round: (run - loading) / floor, and the compared run / the plain dump.
for round in $(seq "$rounds"); do
  awk -v d="$(cut -d' ' -f1 "$work/dump.$round")" -v g="$(cut -d' ' -f1 "$work/git.$round")" \
    -v l="$(cut -d' ' -f1 "$work/loading.$round")" -v f="$(cut -d' ' -f1 "$work/floor.$round")" \
    'BEGIN { printf "%.3f %.3f\n", (d - l) / f, (g - l) / f }'
done > "$work/ratios"
echo "by round  (dump - loading) / floor = $(cut -d' ' -f1 "$work/ratios" | sort -n |
  sed -n "${middle}p"), (stream - loading) / floor = $(cut -d' ' -f2 "$work/ratios" | sort -n |
  sed -n "${middle}p") (target <= 1.2; medians of the ratios within each round)"
if [ -n "${BENCH_COMPARE_OPTIONS:-}" ]; then
  for round in $(seq "$rounds"); do
    awk -v d="$(cut -d' ' -f1 "$work/dump.$round")" -v c="$(cut -d' ' -f1 "$work/compared.$round")" \
      'BEGIN { printf "%.3f\n", c / d }'
  done | sort -n | sed -n "${middle}p" > "$work/compared-ratio"
  echo "compared  with '$BENCH_COMPARE_OPTIONS' / plain dump = $(cat "$work/compared-ratio")" \
    "(median of the ratios within each round)"
fi
