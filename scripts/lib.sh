# Shared by the README's commands: installing what is missing on a Debian machine.

# ensure_packages pkg...: installs the packages that are not installed yet (as root, or
# through sudo), running apt-get update once first.
ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "== installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

BUILD_PACKAGES=(cmake ninja-build g++ googletest nlohmann-json3-dev python3 git subversion)
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64 xvfb)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# start_display: makes sure DISPLAY names a running X server (a private Xvfb if needed).
start_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n
  for n in $(seq 91 140); do
    if [ ! -e /tmp/.X$n-lock ] && [ ! -e /tmp/.X11-unix/X$n ]; then
      Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      VARNEL_XVFB_PID=$!
      export DISPLAY=:$n
      for _ in $(seq 1 50); do
        [ -e /tmp/.X11-unix/X$n ] && return 0
        sleep 0.1
      done
    fi
  done
  echo "could not start Xvfb" >&2
  return 1
}

stop_display() {
  [ -n "${VARNEL_XVFB_PID:-}" ] && kill "$VARNEL_XVFB_PID" 2>/dev/null || true
}

# init_wine_prefix: the private prefix used by scripts/wine-run, created once. A program
# that crashes gets a backtrace on standard error and ends, instead of a crash dialog that
# nobody answers.
init_wine_prefix() {
  export WINEPREFIX=${VARNEL_WINEPREFIX:-$ROOT/build/wineprefix}
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/.varnel-ready" ]; then
    mkdir -p "$WINEPREFIX"
    /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
    /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD \
      /d 0 /f >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver -w 2>/dev/null || true
    touch "$WINEPREFIX/.varnel-ready"
  fi
}

# windows_path PATH: a Linux path as a Windows program under wine sees it (/ is drive Z:).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
