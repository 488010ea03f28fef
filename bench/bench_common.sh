# Sourced by bench_dump.sh and bench_update.sh once `here` names the bench folder.
# bench_setup WORK-PREFIX NINJA-TARGETS...: the folders (BENCH_BUILD_DIR, default
# build/bench-dump, and BENCH_WORK, default a fresh folder under /tmp removed at exit), an
# optimised build of the targets, and `cli`.
bench_setup() {
  source_dir=$(dirname "$here")
  build_dir=${BENCH_BUILD_DIR:-$source_dir/build/bench-dump}
  work=${BENCH_WORK:-$(mktemp -d "/tmp/$1.XXXXXX")}
  shift
  if [ -z "${BENCH_WORK:-}" ]; then trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT; fi
  mkdir -p "$work"
  cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVARNEL_SANITIZE=OFF -DVARNEL_TESTS=OFF > "$build_dir.configure.log"
  ninja -C "$build_dir" "$@" > /dev/null
  cli="$build_dir/bin/varnel-cli"
  # The client is found beside varnel-cli; keep the user's own registry file out of reach.
  export VARNEL_REGISTRY="$work/no-registry"
}
