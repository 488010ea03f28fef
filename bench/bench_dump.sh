#!/bin/sh
# Times the dump writer end to end with an optimised build, side by side in one run:
#   1. a generated history (by default 20,000 file revisions of 3,500 bytes, about 71 MB of
#      dump; other bench/gen_repository.py options replace these), in interleaved rounds with
#      the median of each reported: varnel-cli at verbosity 0,
#      stand-in check-outs included; `svnadmin dump` of the repository that this dump loads
#      into; and the check-out floor (bench/checkout_floor.cpp): each revision's bytes
#      written to a file, read back into one output and the file deleted. Loading alone
#      (--list-authors) is timed too, so that the check-outs can be set against the floor
#      apart from it. The same rounds time `varnel-cli --format git` (the fast-import stream)
#      and the run with every proof on (--verify --checksums --audit) beside the plain one.
#   2. the two pipelines on that history, once each: `varnel-cli --output - | svnadmin load`
#      into a new repository and `varnel-cli --format git --output - | git fast-import` into a
#      new one made with `git init -b main`.
#   3. a history holding one 3 GiB file (sparse source): time and peak memory, of the dump and
#      of the stream.
# Targets: Varnel at most 0.4 x svnadmin dump and at most 1.2 x the floor; the stream within
# 1.05 x the dump; with the proofs at most 1.15 x the plain run; peak RSS of the 3 GiB
# conversion under 100 MiB. The ratios are given of the medians and, steadier on a
# machine whose speed drifts, as the median of the ratios within each round.
#   bench/bench_dump.sh [gen_repository.py options...]
# BENCH_BUILD_DIR (default build/bench-dump) and BENCH_WORK (default a fresh folder under
# /tmp, removed afterwards) override the folders; BENCH_ROUNDS (default 5) sets the rounds of
# part 1; BENCH_SKIP_PIPES=1 leaves out part 2, BENCH_SKIP_BIG=1 part 3.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_common.sh"
bench_setup varnel-bench-dump varnel-cli tcsim_main tcsim_core checkout_floor

# timed NAME COMMAND...: runs the command, records "seconds peak-KiB user system" in
# $work/NAME.time. CPU seconds are shown too: on a busy machine they are the steadier figure.
timed() {
  name=$1
  shift
  /usr/bin/time -f "%e %M %U %S" -o "$work/$name.time" "$@"
  show "$name" "$(cat "$work/$name.time")"
}
show() {
  echo "$2" | awk -v name="$1" '{
    printf "%-24s %8.2f s elapsed %8.2f s CPU   peak RSS %8d KiB\n", name, $1, $3 + $4, $2 }'
}
cpu_of() { awk '{print $3 + $4}' "$work/$1.time"; }
seconds_of() { cut -d' ' -f1 "$work/$1.time"; }

echo "== history of file revisions"
if [ $# -eq 0 ]; then set -- --files 200 --revisions 100 --content-size 3500 --content shared; fi
root=$(python3 "$here/gen_repository.py" "$work/repository" "$@")
mkdir -p "$work/temp"
# An untimed run first: it makes the dump that svnadmin loads, and every timed run then reads
# a repository that is in the page cache.
env TCSIM_REPOSITORY="$work/repository" "$cli" --root "$root" --output "$work/varnel.svndump" \
  --temp "$work/temp" --verbosity 0 >/dev/null
echo "dump: $(du -h "$work/varnel.svndump" | cut -f1)"
svnadmin create "$work/svn"
svnadmin load -q "$work/svn" < "$work/varnel.svndump"
echo "loaded: r$(svnlook youngest "$work/svn")"

# The floor: every revision's content as a source file of its own, listed in dump order.
make_floor "$work/repository/repository.json" "$work/floor"
mkdir -p "$work/floor-temp"
sync
"$build_dir/bin/checkout_floor" "$work/floor/list" "$work/floor-temp" "$work/floor.out" >/dev/null

# The four in turn, BENCH_ROUNDS times (default 5): a machine whose speed drifts then slows
# all of them alike. Each figure is the median round of its command, by elapsed time.
# Loading alone (start, both client libraries reading the repository, the enumerations) is
# the part of a run that does not grow with the check-outs. Each starts after a sync, so that
# none pays for writing back what the one before it wrote.
rounds=${BENCH_ROUNDS:-5}
for round in $(seq "$rounds"); do
  sync
  /usr/bin/time -f "%e %M %U %S" -o "$work/varnel-cli.$round" env \
    TCSIM_REPOSITORY="$work/repository" "$cli" --root "$root" --output "$work/varnel.svndump" \
    --temp "$work/temp" --verbosity 0 >/dev/null
  sync
  /usr/bin/time -f "%e %M %U %S" -o "$work/varnel-cli git.$round" env \
    TCSIM_REPOSITORY="$work/repository" "$cli" --root "$root" --format git \
    --output "$work/varnel.fast-import" --temp "$work/temp" --verbosity 0 >/dev/null
  /usr/bin/time -f "%e %M %U %S" -o "$work/varnel-cli proofs.$round" env \
    TCSIM_REPOSITORY="$work/repository" "$cli" --root "$root" --output "$work/proofs.svndump" \
    --temp "$work/temp" --verbosity 0 --verify --checksums --audit "$work/audit.tsv" >/dev/null
  sync
  /usr/bin/time -f "%e %M %U %S" -o "$work/varnel-cli loading.$round" env \
    TCSIM_REPOSITORY="$work/repository" "$cli" --root "$root" --list-authors --verbosity 0 \
    >/dev/null
  sync
  /usr/bin/time -f "%e %M %U %S" -o "$work/svnadmin dump.$round" \
    sh -c 'svnadmin dump -q "$1" > "$2"' sh "$work/svn" "$work/svnadmin.svndump"
  sync
  /usr/bin/time -f "%e %M %U %S" -o "$work/floor.$round" \
    "$build_dir/bin/checkout_floor" "$work/floor/list" "$work/floor-temp" "$work/floor.out" \
    >/dev/null
done
echo "medians of $rounds rounds:"
for name in varnel-cli "varnel-cli git" "varnel-cli proofs" "varnel-cli loading" "svnadmin dump" floor; do
  for round in $(seq "$rounds"); do cat "$work/$name.$round"; done | sort -n |
    sed -n "$(((rounds + 1) / 2))p" > "$work/$name.time"
  show "$name" "$(cat "$work/$name.time")"
done

ratios() {
  awk -v what="$1" -v v="$2" -v s="$3" -v f="$4" 'BEGIN {
    printf "%-8s varnel / svnadmin dump = %.2f (target <= 0.4), varnel / floor = %.2f (target <= 1.2)\n",
      what, (s > 0 ? v / s : 0), (f > 0 ? v / f : 0) }'
}
ratios elapsed "$(seconds_of varnel-cli)" "$(seconds_of "svnadmin dump")" "$(seconds_of floor)"
ratios CPU "$(cpu_of varnel-cli)" "$(cpu_of "svnadmin dump")" "$(cpu_of floor)"
# The same ratios taken within each round, whose commands ran side by side, and their median:
# a machine that changes speed between rounds moves the medians above, not these.
for round in $(seq "$rounds"); do
  awk -v v="$(cut -d' ' -f1 "$work/varnel-cli.$round")" \
    -v s="$(cut -d' ' -f1 "$work/svnadmin dump.$round")" \
    -v f="$(cut -d' ' -f1 "$work/floor.$round")" 'BEGIN { printf "%.2f %.2f\n", v / s, v / f }'
done > "$work/round-ratios"
middle=$(((rounds + 1) / 2))
echo "by round  varnel / svnadmin dump = $(cut -d' ' -f1 "$work/round-ratios" | sort -n |
  sed -n "${middle}p"), varnel / floor = $(cut -d' ' -f2 "$work/round-ratios" | sort -n |
  sed -n "${middle}p") (medians of the ratios within each round)"
for round in $(seq "$rounds"); do
  awk -v v="$(cut -d' ' -f1 "$work/varnel-cli.$round")" \
    -v p="$(cut -d' ' -f1 "$work/varnel-cli proofs.$round")" 'BEGIN { printf "%.3f\n", p / v }'
done | sort -n | sed -n "${middle}p" > "$work/proof-ratio"
echo "proofs    varnel --verify --checksums --audit / plain = $(cat "$work/proof-ratio")" \
  "(target <= 1.15; median of the ratios within each round)"
awk -v v="$(seconds_of varnel-cli)" -v l="$(seconds_of "varnel-cli loading")" \
  -v f="$(seconds_of floor)" 'BEGIN {
  printf "check-outs alone (loading taken off): varnel / floor = %.2f (elapsed)\n",
    (f > 0 ? (v - l) / f : 0) }'
for round in $(seq "$rounds"); do
  awk -v g="$(cut -d' ' -f1 "$work/varnel-cli git.$round")" \
    -v d="$(cut -d' ' -f1 "$work/varnel-cli.$round")" 'BEGIN { printf "%.3f\n", g / d }'
done | sort -n | sed -n "${middle}p" > "$work/git-ratio"
awk -v g="$(seconds_of "varnel-cli git")" -v d="$(seconds_of varnel-cli)" \
  -v r="$(cat "$work/git-ratio")" 'BEGIN {
  printf "--format git / dump = %.3f of the medians, %.3f by round (target <= 1.05)\n",
    (d > 0 ? g / d : 0), r }'
rm -rf "$work/floor" "$work/floor-temp" "$work/floor.out" "$work/svn" "$work/svnadmin.svndump" \
  "$work/varnel.svndump" "$work/varnel.fast-import" "$work/proofs.svndump" "$work/audit.tsv"

if [ -z "${BENCH_SKIP_PIPES:-}" ]; then
  echo "== the pipelines, into new repositories"
  svnadmin create "$work/svn-pipe"
  sync
  timed "cli | svnadmin load" sh -c 'TCSIM_REPOSITORY="$1" "$2" --root "$3" --temp "$4" \
    --verbosity 0 --output - | svnadmin load -q "$5"' sh "$work/repository" "$cli" "$root" \
    "$work/temp" "$work/svn-pipe"
  echo "loaded: r$(svnlook youngest "$work/svn-pipe")"
  git init --quiet --bare -b main "$work/git-pipe"
  sync
  timed "cli | git fast-import" sh -c 'TCSIM_REPOSITORY="$1" "$2" --root "$3" --temp "$4" \
    --verbosity 0 --format git --output - | git -C "$5" fast-import --quiet' sh \
    "$work/repository" "$cli" "$root" "$work/temp" "$work/git-pipe"
  echo "imported: $(git -C "$work/git-pipe" rev-list --count main) commits"
  rm -rf "$work/svn-pipe" "$work/git-pipe"
fi

if [ -n "${BENCH_SKIP_BIG:-}" ]; then exit 0; fi
echo "== one 3 GiB file"
big="$work/big"
mkdir -p "$big/repository/content" "$big/temp"
truncate -s 3G "$big/repository/content/big.bin"
cat > "$big/repository/repository.json" <<'JSON'
{"folders": [{"id": 1, "parent": 0, "name": "Big"}],
 "files": [{"id": 2, "parent": 1, "name": "big.bin", "revisions": [
   {"id": 3, "name": "1.1", "author": "bench", "comments": "Three GiB",
    "time": "2010-01-01T10:00:00", "content": "content/big.bin"}]}]}
JSON
timed "varnel-cli 3 GiB" env TCSIM_REPOSITORY="$big/repository" "$cli" --root 1 \
  --output "$big/big.svndump" --temp "$big/temp" --verbosity 0
echo "dump: $(stat -c %s "$big/big.svndump") bytes"
awk -v k="$(cut -d' ' -f2 "$work/varnel-cli 3 GiB.time")" 'BEGIN {
  printf "peak RSS = %.1f MiB (target < 100)\n", k / 1024 }'
rm -f "$big/big.svndump"
timed "varnel-cli git 3 GiB" env TCSIM_REPOSITORY="$big/repository" "$cli" --root 1 \
  --format git --output "$big/big.fast-import" --temp "$big/temp" --verbosity 0
echo "stream: $(stat -c %s "$big/big.fast-import") bytes"
awk -v k="$(cut -d' ' -f2 "$work/varnel-cli git 3 GiB.time")" 'BEGIN {
  printf "peak RSS of the stream = %.1f MiB (target < 100)\n", k / 1024 }'
rm -rf "$big"
