#!/bin/sh
# Times the stored forms against the plain runs, with an optimised build, in interleaved
# rounds (the median of each reported):
#   1. a generated history (200 files of 100 revisions, each its own content of about 3,500
#      bytes in CR LF lines, every 50th 80 KiB): the dump plain and with --text-eol, the
#      stream plain and with --lfs-threshold 64K (their objects written to a store).
#   2. a history holding one 3 GiB file (sparse source) into Git LFS: time and peak memory.
# Targets: --text-eol within 1.10 x the plain dump; --lfs-threshold 64K within 1.10 x the
# plain stream; peak RSS of the 3 GiB conversion into LFS under 100 MiB.
#   bench/bench_forms.sh
# BENCH_BUILD_DIR, BENCH_WORK and BENCH_ROUNDS (default 5) as for bench_dump.sh.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_common.sh"
bench_setup varnel-bench-forms varnel-cli tcsim_main tcsim_core

timed() {
  name=$1
  shift
  /usr/bin/time -f "%e %M %U %S" -o "$work/$name.time" "$@"
}
show() {
  echo "$2" | awk -v name="$1" '{
    printf "%-24s %8.2f s elapsed %8.2f s CPU   peak RSS %8d KiB\n", name, $1, $3 + $4, $2 }'
}

echo "== history of file revisions"
root=$(python3 "$here/gen_repository.py" "$work/repository" --files 200 --revisions 100 \
  --content-size 3500 --content files)
# CR LF lines of 60 bytes; every 50th content large enough for LFS.
python3 - "$work/repository/content" <<'PY'
import os, sys
folder = sys.argv[1]
for index, name in enumerate(sorted(os.listdir(folder))):
    path = os.path.join(folder, name)
    with open(path, "rb") as f:
        body = f.read().rstrip(b"\n")
    size = 80 * 1024 if index % 50 == 0 else 3500
    body = (body * (size // max(1, len(body)) + 1))[:size]
    lines = b"".join(body[i:i + 58] + b"\r\n" for i in range(0, len(body), 58))
    with open(path, "wb") as out:
        out.write(lines)
PY
mkdir -p "$work/temp"
rounds=${BENCH_ROUNDS:-5}
# The run's command; the work folder's path holds no blanks.
run="env TCSIM_REPOSITORY=$work/repository $cli --root $root --temp $work/temp --verbosity 0"
$run --output "$work/warm.svndump" > /dev/null
names="dump dump-text-eol stream stream-lfs"
for round in $(seq "$rounds"); do
  rm -rf "$work/objects"
  timed dump $run --output "$work/out.svndump"
  timed dump-text-eol $run --output "$work/eol.svndump" --text-eol
  timed stream $run --format git --output "$work/out.fast-import"
  timed stream-lfs $run --format git --output "$work/lfs.fast-import" --lfs-threshold 64K \
    --lfs-objects "$work/objects"
  for name in $names; do cp "$work/$name.time" "$work/$name.$round"; done
done
for name in $names; do
  for round in $(seq "$rounds"); do cat "$work/$name.$round"; done | sort -n |
    sed -n "$(((rounds + 1) / 2))p" > "$work/$name.time"
  show "$name" "$(cat "$work/$name.time")"
done
ratio() {
  awk -v what="$1" -v a="$(cut -d' ' -f1 "$work/$2.time")" -v b="$(cut -d' ' -f1 "$work/$3.time")" \
    'BEGIN { printf "%-40s %.3f (target <= 1.10)\n", what, a / b }'
}
ratio "--text-eol / plain dump" dump-text-eol dump
ratio "--lfs-threshold 64K / plain stream" stream-lfs stream
echo "objects: $(find "$work/objects" -type f | wc -l)"

echo "== one 3 GiB file into Git LFS"
big="$work/big"
mkdir -p "$big/repository/content" "$big/temp"
truncate -s 3G "$big/repository/content/big.bin"
cat > "$big/repository/repository.json" <<'JSON'
{"connection": "bench", "user": "bench", "views": ["Main"], "activeView": 0,
 "folders": [{"id": 1, "parent": 0, "name": "Big"}],
 "files": [{"id": 2, "parent": 1, "name": "big.bin", "revisions": [
   {"id": 3, "name": "1.1", "author": "bench", "comments": "big",
    "time": "2010-01-01T10:00:00", "content": "content/big.bin"}]}]}
JSON
timed big-lfs env TCSIM_REPOSITORY="$big/repository" "$cli" --root 1 --format git \
  --output "$big/big.fast-import" --temp "$big/temp" --verbosity 0 --lfs-threshold 64K \
  --lfs-objects "$big/objects" --text-eol
show "3 GiB into LFS" "$(cat "$work/big-lfs.time")"
echo "stream: $(stat -c %s "$big/big.fast-import") bytes"
awk '{ printf "peak RSS %d KiB (target < 102400)\n", $2 }' "$work/big-lfs.time"
