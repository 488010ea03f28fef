# Sourced by the bench scripts once `here` names the bench folder.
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

# make_floor REPOSITORY-JSON FOLDER: every revision's content as a source file of its own in
# FOLDER, listed in dump order in FOLDER/list, for bench/checkout_floor.cpp.
make_floor() {
  python3 - "$1" "$2" <<'PY'
import base64, json, os, shutil, sys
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
                data = base64.b64decode(r["base64"]) if "base64" in r else r.get("text", "").encode()
                open(target, "wb").write(data)
            listing.write(target + "\n")
PY
}
