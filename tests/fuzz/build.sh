#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (the project's compiler is g++, so these are
# compiled here from their sources) and runs each for a while on a copy of its corpus.
#
#   tests/fuzz/build.sh [SECONDS] [OUTDIR]     SECONDS per target (default 20)
#
# A crash leaves its input in OUTDIR/<target>/ and makes the script fail.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
SECONDS_PER_TARGET=${1:-20}
OUT=${2:-$ROOT/build/fuzz}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)  # the runs below change folders
CXX=${FUZZ_CXX:-clang++}

PLATFORM=(platform/Files.cpp platform/Process.cpp platform/Text.cpp platform/Text_posix.cpp
          platform/Files_posix.cpp platform/Process_posix.cpp platform/Registry_posix.cpp
          platform/Library_posix.cpp platform/Processor.cpp platform/Console_posix.cpp
          platform/WriteQueue.cpp platform/Worker_posix.cpp)
declare -A SOURCES=(
  [mapping]="tests/fuzz/fuzz_mapping.cpp model/base/Mappings.cpp"
  [client_text]="tests/fuzz/fuzz_client_text.cpp tcclient/TCVcsUtils.cpp"
  [tcsim_repository]="tests/fuzz/fuzz_tcsim_repository.cpp tcsim/Repository.cpp tcsim/JsonTree.cpp tcsim/DosTime.cpp"
  [dump_reader]="tests/fuzz/fuzz_dump_reader.cpp svndump/DumpReader.cpp svndump/KeptComparison.cpp model/sums/Crc32.cpp"
)

mkdir -p "$OUT"
failed=()
for target in mapping client_text tcsim_repository dump_reader; do
  exe="$OUT/fuzz_$target"
  echo "== fuzz $target: build"
  # shellcheck disable=SC2086
  if ! (cd "$ROOT" && "$CXX" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined \
        -fno-sanitize-recover=undefined -I. ${SOURCES[$target]} "${PLATFORM[@]}" -ldl \
        -o "$exe"); then
    failed+=("$target (build)")
    continue
  fi
  corpus="$OUT/corpus/$target"
  mkdir -p "$corpus" "$OUT/$target"
  cp -n "$ROOT/tests/fuzz/corpus/$target/"* "$corpus/" 2>/dev/null
  echo "== fuzz $target: ${SECONDS_PER_TARGET}s"
  if ! (cd "$OUT/$target" && "$exe" -max_total_time="$SECONDS_PER_TARGET" -max_len=8192 \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" 2>"$OUT/$target.log"); then
    tail -40 "$OUT/$target.log"
    failed+=("$target")
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$OUT/$target.log" | tr '\n' ' '
    echo
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: FAILED: ${failed[*]}"
  exit 1
fi
echo "fuzz: every target ran clean"
