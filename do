#!/usr/bin/env bash
# Tessivolta's one entry point: ./do setup | build | run [args] | test [ctest args] | bench
#                               | check [MINUTES] | package
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
BUILD=${TESSIVOLTA_BUILD:-$ROOT/build}
RUN=$ROOT/.run            # daemons' sockets and logs for this checkout
JOBS=$(nproc)

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache libgtest-dev libssl-dev libyaml-cpp-dev
  qt6-base-dev qt6-multimedia-dev libmp3lame-dev libsndfile1-dev libcurl4-openssl-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  pulseaudio pulseaudio-utils xvfb xauth matchbox-window-manager python3-pyftpdlib
  sox espeak-ng ffmpeg openssl xdotool libxtst-dev fonts-dejavu-core fonts-liberation2
  qt6-charts-dev qt6-svg-dev libqt6opengl6-dev qt6-webengine-dev
)

# Only tests and ./do package need these: an FTP server with TLS (its system service is never
# started: see setup_test_packages), the Debian package's checker, and what CPack uses to
# find the libraries the package depends on.
TEST_PACKAGES=(vsftpd lintian dpkg-dev file)

# Only the sanitizer build of ./do check needs clang (its libFuzzer comes with compiler-rt).
CHECK_PACKAGES=(clang libclang-rt-14-dev)

# Only the benchmarks compare against a peer in a browser (Node.js drives it; a machine
# that already has node keeps its own) and against the lame command line.
BENCH_PACKAGES=(chromium lame)
command -v node >/dev/null 2>&1 || BENCH_PACKAGES+=(nodejs npm)

log() { printf '[do] %s\n' "$*" >&2; }

setup_packages() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get -o DPkg::Lock::Timeout=300 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null
}

# Installs the test-only packages without letting a system service start: vsftpd is started
# by the tests themselves, from a configuration of their own.
setup_test_packages() {
  local missing=() p
  for p in "${TEST_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo="" policy=/usr/sbin/policy-rc.d made=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\n# ./do: no service starts while test packages are installed\nexit 101\n' | $sudo tee "$policy" >/dev/null
    $sudo chmod 755 "$policy"
    made=1
  fi
  log "installing (test only, services not started): ${missing[*]}"
  $sudo apt-get -o DPkg::Lock::Timeout=300 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null || log "could not install ${missing[*]}: the tests that need them are skipped"
  if [ -n "$made" ]; then $sudo rm -f "$policy"; fi
}

setup_content() {
  if [ -x "$ROOT/battery/make-content" ]; then
    "$ROOT/battery/make-content"
  fi
}

cmd_setup() { setup_packages; setup_content; }

cmd_build() {
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tessivolta-ccache}
  # Paths inside the checkout are hashed relative to it, so another clone or work tree of
  # the project (CI's fresh clone included) reuses the same cache.
  export CCACHE_BASEDIR=$ROOT CCACHE_NOHASHDIR=true
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$BUILD" -j "$JOBS" "$@"
}

# --- daemons the tests and headless runs need, started and stopped by this script ---------
start_audio() {
  export XDG_RUNTIME_DIR=$RUN/xdg
  mkdir -p "$RUN" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  pulseaudio --daemonize=no -n --exit-idle-time=-1 --disable-shm=yes --log-target=file:"$RUN/pa.log" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/pulse/native" \
    -L "module-null-sink sink_name=nullsink rate=48000 channels=2" \
    -L "module-sine-source source_name=mic frequency=440 rate=48000" >/dev/null 2>&1 &
  AUDIO_PID=$!
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
  for _ in $(seq 1 100); do pactl info >/dev/null 2>&1 && return 0; sleep 0.05; done
  log "the null audio device did not start (see $RUN/pa.log)"
}

start_display() {
  local n
  for n in $(seq 90 120); do [ -e /tmp/.X11-unix/X$n ] || break; done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  DISPLAY_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
  matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
  WM_PID=$!
}

stop_daemons() {
  for pid in ${WM_PID:-} ${DISPLAY_PID:-} ${AUDIO_PID:-}; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
}

cmd_test() {
  cmd_setup
  setup_test_packages
  cmd_build
  trap stop_daemons EXIT
  start_audio
  start_display
  export TESSIVOLTA_DISPLAY=$DISPLAY
  export QT_QPA_PLATFORM=offscreen
  (cd "$BUILD" && ctest --output-on-failure -j "$JOBS" --timeout 300 "$@")
}

# The Debian package of the station in build/packages/, checked by lintian (errors fail).
cmd_package() {
  cmd_setup
  setup_test_packages
  cmd_build
  rm -f "$BUILD"/packages/tessivolta_*.deb
  (cd "$BUILD" && cpack -G DEB --config CPackConfig.cmake >/dev/null)
  local deb
  deb=$(ls "$BUILD"/packages/tessivolta_*.deb)
  if command -v lintian >/dev/null; then
    log "lintian $deb"
    lintian --fail-on error "$deb" || { log "lintian found errors"; return 1; }
  else
    log "lintian is not installed: the package was not checked"
  fi
  log "package: $deb ($(du -h "$deb" | cut -f1))"
}

cmd_run() {
  cmd_setup
  cmd_build
  local bin=$BUILD/src/app/tessivolta
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    log "No display here: running the battery headless instead and printing its session log."
    exec "$bin" --headless --battery "$ROOT/battery" --subject random --run-for 120 --log - "$@"
  fi
  exec "$bin" --battery "$ROOT/battery" "$@"
}

cmd_bench() {
  setup_packages "${BENCH_PACKAGES[@]}"
  cmd_setup
  cmd_build
  trap stop_daemons EXIT
  start_audio
  [ -n "${DISPLAY:-}" ] || start_display
  if [ -x "$ROOT/bench/run" ]; then "$ROOT/bench/run" "$BUILD"; else log "no benchmarks yet"; fi
}

# The sanitizer build (AddressSanitizer and UndefinedBehaviorSanitizer, clang) in its own
# folder, the whole test suite there, then MINUTES of fuzzing, a third each for the battery
# loader fed battery files, for headless runs fed input scripts, and for the control link fed
# what a client sends (its handshake and commands). Crashing inputs are kept in
# build-check/fuzz/crashes/. Exit status 1 when a test failed or a fuzzer found anything.
cmd_check() {
  local minutes=${1:-2}
  if ! [[ "$minutes" =~ ^[0-9]+$ ]]; then echo "usage: ./do check [MINUTES]" >&2; exit 2; fi
  setup_packages "${CHECK_PACKAGES[@]}"
  setup_content
  local check=$ROOT/build-check status=0
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tessivolta-ccache}
  export CCACHE_BASEDIR=$ROOT CCACHE_NOHASHDIR=true
  if [ ! -f "$check/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$check" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTESSIVOLTA_SANITIZE=ON >/dev/null
  fi
  cmake --build "$check" -j "$JOBS"
  # Leak reports are left out: Qt's and the font library's one-time allocations at exit
  # would bury the findings that matter.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  trap stop_daemons EXIT
  start_audio
  start_display
  export TESSIVOLTA_DISPLAY=$DISPLAY QT_QPA_PLATFORM=offscreen
  (cd "$check" && ctest --output-on-failure -j "$JOBS" --timeout 900) || status=1

  local fuzz=$check/fuzz seconds=$((minutes * 20))
  mkdir -p "$fuzz/crashes"
  # First inputs: the battery files of the station and of the tests, and a few scripts.
  mkdir -p "$fuzz/seeds-battery"
  local f
  for f in "$ROOT"/battery/*.yaml "$ROOT"/battery/*/*.yaml "$ROOT"/test/app/data/*/*.yaml; do
    if [ -f "$f" ]; then cp "$f" "$fuzz/seeds-battery/$(echo "${f#"$ROOT"/}" | tr / _)"; fi
  done
  local -A seeds=([fuzz_battery]="$fuzz/seeds-battery" [fuzz_script]="$ROOT/test/fuzz/scripts"
                  [fuzz_link]="$ROOT/test/fuzz/link")
  for fuzzer in fuzz_battery fuzz_script fuzz_link; do
    [ "$seconds" -gt 0 ] || break
    local corpus=$fuzz/corpus-$fuzzer
    mkdir -p "$corpus"
    local before slowBefore
    before=$(ls "$fuzz/crashes" | grep -vc -- '-slow-unit-' || true)
    slowBefore=$(ls "$fuzz/crashes" | grep -c -- '-slow-unit-' || true)
    log "fuzzing: $fuzzer for $seconds s"
    "$check/test/fuzz/$fuzzer" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$fuzz/crashes/$fuzzer-" "$corpus" "${seeds[$fuzzer]}" >"$fuzz/$fuzzer.log" 2>&1 || status=1
    local runs found slow
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$fuzz/$fuzzer.log" | tail -1)
    found=$(( $(ls "$fuzz/crashes" | grep -vc -- '-slow-unit-' || true) - before ))
    # An input that takes libFuzzer's slow-unit time (10 s) or more is kept too: a battery
    # or script that holds the station up that long counts as a finding.
    slow=$(( $(ls "$fuzz/crashes" | grep -c -- '-slow-unit-' || true) - slowBefore ))
    log "$fuzzer: ${runs:-?} inputs tried, $found crashing and $slow slow inputs kept (log: $fuzz/$fuzzer.log)"
    [ "$found" -eq 0 ] && [ "$slow" -eq 0 ] || status=1
  done
  return $status
}

case "${1:-}" in
  setup) shift; cmd_setup "$@" ;;
  build) shift; cmd_setup; cmd_build "$@" ;;
  run) shift; cmd_run "$@" ;;
  test) shift; cmd_test "$@" ;;
  bench) shift; cmd_bench "$@" ;;
  check) shift; cmd_check "$@" ;;
  package) shift; cmd_package "$@" ;;
  *) echo "usage: ./do setup | build | run [options] | test [ctest options] | bench | check [MINUTES] | package" >&2; exit 2 ;;
esac
