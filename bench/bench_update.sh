#!/bin/sh
# Times keeping a conversion current, with an optimised build, on the history of
# bench/bench_dump.sh (by default 20,000 file revisions of 3,500 bytes; other
# bench/gen_repository.py options replace these), in interleaved rounds with the median of
# each reported, stand-in check-outs included:
#   loading    varnel-cli --list-authors: start, loading and the enumerations alone;
#   no news    varnel-cli --state FILE --update over the history the state was written from;
#   100 new    the same over that history grown by 100 check-ins of 100 files (one each);
#   full run   the conversion of the whole history, for the cost of its check-outs.
# Each update starts from the state that the full run wrote. Targets: "no news" at most
# loading + 10 %; "100 new" about "no news" + 100 check-outs (the full run's check-out time
# per file revision, loading taken off, times 100). The state file's size is shown, and the
# extra time of "no news" over loading bounds reading, checking and writing it. Times are
# taken to the tenth of a millisecond (bench/timed.py): the shorter runs take well under a
# second.
#   bench/bench_update.sh [gen_repository.py options...]
# BENCH_BUILD_DIR (default build/bench-dump, shared with bench_dump.sh) and BENCH_WORK
# (default a fresh folder under /tmp, removed afterwards) override the folders; BENCH_ROUNDS
# (default 5) sets the rounds.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_common.sh"
bench_setup varnel-bench-update varnel-cli tcsim_main tcsim_core

echo "== history of file revisions"
if [ $# -eq 0 ]; then set -- --files 200 --revisions 100 --content-size 3500 --content shared; fi
root=$(python3 "$here/gen_repository.py" "$work/repository" "$@")
mkdir -p "$work/temp"
# The grown history: 100 more check-ins after the end, each of its own author and comment.
cp -r "$work/repository" "$work/grown"
python3 - "$work/grown/repository.json" "$here" <<'PY'
import datetime, json, sys
sys.path.insert(0, sys.argv[2])
from gen_repository import dos_time
path = sys.argv[1]
repository = json.load(open(path, encoding="utf-8"))
revisions = [r for f in repository["files"] for r in f["revisions"]]
next_id = max([r["id"] for r in revisions] + [f["id"] for f in repository["files"]]
              + [f["id"] for f in repository["folders"]]
              + [l["id"] for l in repository.get("labels", [])]) + 1
v = max(r["dosTime"] & 0xFFFFFFFF for r in revisions)
last = datetime.datetime((v >> 25) + 1980, v >> 21 & 15, v >> 16 & 31, v >> 11 & 31,
                         v >> 5 & 63, (v & 31) * 2)
template = repository["files"][0]["revisions"][-1]
for i, f in enumerate(repository["files"][:100]):
    added = dict(template)
    added.update(id=next_id + i, name="1.%d" % (len(f["revisions"]) + 1),
                 author="newcomer%d" % (i % 4), comments="New check-in %d" % i)
    added["dosTime"] = dos_time(last + datetime.timedelta(seconds=4 * (i + 1)))
    f["revisions"].append(added)
json.dump(repository, open(path, "w", encoding="utf-8"))
PY

# The full run writes the state that every update starts from; it is timed as well.
python3 "$here/timed.py" "$work/first.time" env TCSIM_REPOSITORY="$work/repository" \
  "$cli" --root "$root" --output "$work/first.svndump" --temp "$work/temp" --verbosity 0 \
  --state "$work/state.txt" >/dev/null
cp "$work/state.txt" "$work/state.first"
echo "state file: $(stat -c %s "$work/state.first") bytes, $(wc -l < "$work/state.first") lines"

rounds=${BENCH_ROUNDS:-5}
for round in $(seq "$rounds"); do
  sync
  python3 "$here/timed.py" "$work/loading.$round" env \
    TCSIM_REPOSITORY="$work/repository" "$cli" --root "$root" --list-authors --verbosity 0 \
    >/dev/null
  cp "$work/state.first" "$work/state.txt"
  sync
  python3 "$here/timed.py" "$work/no news.$round" env \
    TCSIM_REPOSITORY="$work/repository" "$cli" --root "$root" --output "$work/update.svndump" \
    --temp "$work/temp" --verbosity 0 --state "$work/state.txt" --update >/dev/null
  cp "$work/state.first" "$work/state.txt"
  sync
  python3 "$here/timed.py" "$work/100 new.$round" env \
    TCSIM_REPOSITORY="$work/grown" "$cli" --root "$root" --output "$work/update.svndump" \
    --temp "$work/temp" --verbosity 0 --state "$work/state.txt" --update >/dev/null
  sync
  python3 "$here/timed.py" "$work/full run.$round" env \
    TCSIM_REPOSITORY="$work/repository" "$cli" --root "$root" --output "$work/full.svndump" \
    --temp "$work/temp" --verbosity 0 >/dev/null
done
echo "revisions written by the last update: $(grep -c '^Revision-number' "$work/update.svndump")"
echo "medians of $rounds rounds:"
for name in loading "no news" "100 new" "full run"; do
  for round in $(seq "$rounds"); do cat "$work/$name.$round"; done | sort -n |
    sed -n "$(((rounds + 1) / 2))p" > "$work/$name.time"
  awk -v name="$name" '{
    printf "%-10s %8.3f s elapsed %8.3f s CPU   peak RSS %8d KiB\n", name, $1, $3 + $4, $2 }' \
    "$work/$name.time"
done
# The ratio within each round too, whose commands ran side by side, and its median: steadier
# on a machine whose speed drifts between rounds.
for round in $(seq "$rounds"); do
  awk -v l="$(cut -d' ' -f1 "$work/loading.$round")" \
    -v n="$(cut -d' ' -f1 "$work/no news.$round")" 'BEGIN { printf "%.3f\n", n / l }'
done | sort -n | sed -n "$(((rounds + 1) / 2))p" > "$work/no-news-ratio"
awk -v b="$(cat "$work/no-news-ratio")" -v l="$(cut -d' ' -f1 "$work/loading.time")" -v n="$(cut -d' ' -f1 "$work/no news.time")" \
  -v h="$(cut -d' ' -f1 "$work/100 new.time")" -v f="$(cut -d' ' -f1 "$work/full run.time")" \
  -v r="$(python3 -c 'import json,sys; print(sum(len(f["revisions"]) for f in json.load(open(sys.argv[1]))["files"]))' "$work/repository/repository.json")" \
  'BEGIN {
    per = (r > 0 ? (f - l) / r : 0)
    printf "no news / loading = %.3f of the medians, %.3f by round (target <= 1.10); " \
      "no news - loading = %.3f s\n", (l > 0 ? n / l : 0), b, n - l
    printf "100 new - no news = %.3f s; 100 check-outs at the full run'"'"'s rate = %.3f s\n",
      h - n, 100 * per
  }'
