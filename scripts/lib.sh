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
  # Another apt-get may be at work on a shared machine: wait for its lock, never break it.
  local wait=(-o DPkg::Lock::Timeout=1200)
  $sudo apt-get "${wait[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait[@]}" install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
}

BUILD_PACKAGES=(cmake ninja-build g++ googletest nlohmann-json3-dev python3 git git-lfs subversion
  tzdata unicode-cldr-core)
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64 xvfb)
# The 32-bit side of wine; ensure_wine32 installs it with what it needs.
WINE32_PACKAGES=(wine32:i386)
# Debian's two wine loaders; the 32-bit one comes with wine32.
WINE64=/usr/lib/wine/wine64
WINE32=/usr/lib/wine/wine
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
# nobody answers. The prefix is wine's default, 64-bit with the 32-bit side beside it
# (WoW64): wine's own services stay 64-bit and native, only our 32-bit programs run under
# qemu. With 32-bit wine installed, its processes get the qemu fixes preloaded.
init_wine_prefix() {
  export WINEPREFIX=${VARNEL_WINEPREFIX:-$ROOT/build/wineprefix}
  export WINEDEBUG=-all
  # No Mono, no Gecko: nothing here needs them, and wine would offer to download them.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ -x "$WINE32" ]; then
    build_qemu_fixes || return 1
    local preload="$QEMU_FIXES_DIR/\$LIB/$QEMU_FIXES_NAME"
    case " ${LD_PRELOAD:-} " in
      *" $preload "*) ;;
      *) export LD_PRELOAD="$preload${LD_PRELOAD:+ $LD_PRELOAD}" ;;
    esac
  fi
  # Holds the version of the settings below, so that a prefix set up by older ones is redone.
  local ready=$WINEPREFIX/.varnel-ready
  # A prefix made before 32-bit wine was installed lacks its 32-bit side: update it.
  if [ -x "$WINE32" ] && [ ! -e "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
    rm -f "$ready"
  fi
  if [ ! -f "$ready" ] || [ "$(cat "$ready")" != 2 ]; then
    mkdir -p "$WINEPREFIX"
    /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
    /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD \
      /d 0 /f >/dev/null 2>&1 || true
    # winedbg cannot follow a process that qemu runs and would wait forever: a crashing
    # 32-bit program ends at once, after wine's line naming the fault.
    /usr/lib/wine/wine64 reg add 'HKLM\Software\Wow6432Node\Microsoft\Windows NT\CurrentVersion\AeDebug' \
      /v Debugger /t REG_SZ /d none /f >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver -w 2>/dev/null || true
    echo 2 >"$ready"
  fi
}

# wine_loader PROGRAM: the wine loader for a Windows program, the 32-bit one for an i386
# image. Each loader would hand the other's programs on, but the 32-bit one itself runs
# under qemu, so a 64-bit program never goes through it.
wine_loader() {
  local header machine=""
  if [ -f "$1" ]; then
    header=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
    [ -n "$header" ] && machine=$(od -An -tx2 -j$((header + 4)) -N2 "$1" 2>/dev/null | tr -d ' ')
  fi
  if [ "$machine" = 014c ]; then echo "$WINE32"; else echo "$WINE64"; fi
}

# windows_path PATH: a Linux path as a Windows program under wine sees it (/ is drive Z:).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# The preload library of qemu-fixes/ for wine's 32-bit processes, and the 32-bit probe
# program, built under build/qemu-fixes when their sources are newer. The loader expands
# $LIB in LD_PRELOAD to lib/i386-linux-gnu or lib/x86_64-linux-gnu, so each side finds a
# build of its own; the x86-64 one is empty.
QEMU_FIXES_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/qemu-fixes
QEMU_FIXES_DIR=$(dirname "$QEMU_FIXES_SRC")/build/qemu-fixes
QEMU_FIXES_NAME=varnel-qemu-fixes.so
build_qemu_fixes() {
  mkdir -p "$QEMU_FIXES_DIR/lib/i386-linux-gnu" "$QEMU_FIXES_DIR/lib/x86_64-linux-gnu" &&
    qemu_fixes_compile "lib/i386-linux-gnu/$QEMU_FIXES_NAME" qemu_fixes.c -m32 -shared &&
    qemu_fixes_compile "lib/x86_64-linux-gnu/$QEMU_FIXES_NAME" qemu_fixes.c -shared &&
    qemu_fixes_compile probe32 probe.c -m32 -static
}

# qemu_fixes_compile OUTPUT SOURCE gcc-options...: built aside and moved into place, since
# tests run in parallel may all get here at once.
qemu_fixes_compile() {
  local out=$QEMU_FIXES_DIR/$1 source=$QEMU_FIXES_SRC/$2
  shift 2
  [ "$out" -nt "$source" ] && return 0
  gcc -O2 -fPIC -fno-stack-protector -Wall -Wextra -nostdlib "$@" -o "$out.$$" "$source" &&
    mv -f "$out.$$" "$out"
}

# ensure_i386_execution: makes 32-bit x86 programs run. The kernels we test on refuse them,
# so qemu-i386 is registered with binfmt_misc for i386 ELF files ("F": the interpreter is
# opened now, so it also serves chroots and containers). Does nothing when the probe runs.
ensure_i386_execution() {
  build_qemu_fixes || return 1
  "$QEMU_FIXES_DIR/probe32" 2>/dev/null && return 0
  ensure_packages qemu-user-static || return 1
  "$QEMU_FIXES_DIR/probe32" 2>/dev/null && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  local misc=/proc/sys/fs/binfmt_misc
  if [ ! -e $misc/register ]; then
    $sudo mount -t binfmt_misc binfmt_misc $misc || return 1
  fi
  # An entry of that name that does not run the probe is stale: replace it.
  [ -e $misc/qemu-i386 ] && { echo -1 | $sudo tee $misc/qemu-i386 >/dev/null || return 1; }
  local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf '%s' ":qemu-i386:M::$magic:$mask:/usr/bin/qemu-i386-static:F" |
    $sudo tee $misc/register >/dev/null || return 1
  "$QEMU_FIXES_DIR/probe32" || { echo "32-bit programs still do not run" >&2; return 1; }
}

# ensure_wine32: 32-bit x86 execution and Debian's 32-bit wine beside wine64.
ensure_wine32() {
  ensure_i386_execution || return 1
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo dpkg --add-architecture i386 || return 1
  fi
  ensure_packages "${WINE32_PACKAGES[@]}"
}
