#!/usr/bin/env bash
# ivelo.sh deps | build | run | test | check | format | format-check | slowest | bench
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
BUILD_DIR=${IVELO_BUILD_DIR:-$ROOT/build}
JOBS=${IVELO_JOBS:-$(nproc)}

PACKAGES=(
  build-essential cmake ninja-build ccache mold pkg-config openssl ca-certificates clang-format
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql qt6-charts-dev libqt6opengl6-dev libgl-dev qt6-svg-dev qt6-pdf-dev
  libcurl4-openssl-dev libxlsxwriter-dev libfreexl-dev libzint-dev libzip-dev libsodium-dev
  libsqlite3-dev libpq-dev libxmlsec1-dev libxmlsec1-openssl libgtest-dev libgmock-dev libbenchmark-dev
  postgresql postgresql-contrib
  qt6-translations-l10n
  xvfb xauth zbar-tools libzbar-dev python3 python3-pyftpdlib python3-aiosmtpd fonts-dejavu-core breeze-icon-theme
)

deps() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "ivelo: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

build() {
  # The compiler cache: work trees under one parent share it, and objects built
  # against a precompiled header are found again (see cmake/Ivelo.cmake).
  # Debug information names the folder it was compiled in, so ccache would keep
  # each work tree's objects apart unless told not to hash it.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$ROOT")}
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
  export CCACHE_PCH_EXTSUM=${CCACHE_PCH_EXTSUM:-1} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${IVELO_BUILD_TYPE:-RelWithDebInfo} >/dev/null
  # Further arguments go to the build (e.g. --target ivelo); none builds everything.
  cmake --build "$BUILD_DIR" -j "$JOBS" "$@"
}

PG_DIR=""
PG_BIN=""
stop_pg() {
  if [ -n "$PG_DIR" ] && [ -d "$PG_DIR" ]; then
    if [ -f "$PG_DIR/data/postmaster.pid" ]; then
      as_pg "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
    fi
    rm -rf "$PG_DIR"
  fi
}

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# A private PostgreSQL cluster for the tests: temporary folder, free port,
# unprivileged user when run as root; stopped on every way out.
start_pg() {
  PG_BIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -x "$PG_BIN/initdb" ] || { echo "ivelo: PostgreSQL server not found" >&2; exit 1; }
  PG_DIR=$(mktemp -d /tmp/ivelo-pg-XXXXXX)
  chmod 755 "$PG_DIR"
  [ "$(id -u)" -eq 0 ] && chown postgres "$PG_DIR"
  trap stop_pg EXIT INT TERM
  local user; user=$( [ "$(id -u)" -eq 0 ] && echo postgres || id -un )
  as_pg "$PG_BIN/initdb" -D "$PG_DIR/data" -U "$user" --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
  PG_PORT=$(free_port)
  as_pg "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/log" -w -o "-p $PG_PORT -k $PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" start >/dev/null
  export IVELO_TEST_PGHOST=127.0.0.1 IVELO_TEST_PGPORT=$PG_PORT IVELO_TEST_PGUSER=$user
  # The cluster is thrown away at the end: the test programs may share one
  # migrated template database.
  export IVELO_TEST_SHARED_TEMPLATE=1
}

# The slowest steps of the last build (from ninja's log): where build time goes.
slowest() {
  local n=${1:-25} log="$BUILD_DIR/.ninja_log"
  [ -f "$log" ] || { echo "ivelo: no build log in $BUILD_DIR" >&2; exit 1; }
  # Entries of the newest build only; a step rebuilt later replaces its older line.
  awk -F'\t' 'NR>1 { t[$4] = $2 - $1 } END { for (k in t) { s += t[k]; printf "%8.1f s  %s\n", t[k]/1000, k } ; printf "%8.1f s  (sum of all steps, %d steps)\n", s/1000, length(t) > "/dev/stderr" }' "$log" \
    | sort -rn | head -n "$n"
}

# The C++ sources in the house style (.clang-format): `format` rewrites them,
# `format-check` names each file that differs and fails.
sources() {
  if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$ROOT" ls-files -z -- '*.cpp' '*.h'
  else
    find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -type f -print0
  fi
}
format_sources() {
  deps
  sources | xargs -0 -P "$JOBS" -n 40 clang-format -i --style=file
}
format_check() {
  deps
  local bad
  bad=$(sources | xargs -0 -P "$JOBS" -n 40 clang-format --style=file --dry-run --Werror --ferror-limit=1 2>&1 \
    | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u || true)
  if [ -n "$bad" ]; then
    echo "ivelo: not in the house style (./ivelo.sh format rewrites them):" >&2
    echo "$bad" >&2
    return 1
  fi
}

run_tests() {
  local engine=$1; shift
  echo "== tests on $engine"
  (cd "$BUILD_DIR" && IVELO_TEST_DB=$engine ctest --output-on-failure -j "$JOBS" --timeout 1500 "$@")
}

cmd=${1:-}
case "$cmd" in
  deps) deps ;;
  build) deps; build ;;
  run)
    # The program and what it loads beside itself, not the test programs and
    # benchmarks: a newcomer's first run waits for a third of the build.
    deps; build --target ivelo
    bin="$BUILD_DIR/app/ivelo"
    "$bin" --init-db
    shift
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      exec xvfb-run -a "$bin" "$@"
    fi
    exec "$bin" "$@"
    ;;
  test)
    deps; build
    start_pg
    status=0
    run_tests sqlite || status=1
    run_tests postgres || status=1
    exit $status
    ;;
  format) format_sources ;;
  format-check) format_check ;;
  slowest) shift; slowest "$@" ;;
  bench)
    # A benchmark already built (its name, e.g. bench_boleto), on SQLite and on
    # a private PostgreSQL cluster of its own; further arguments and the
    # IVELO_BENCH_* variables go to the benchmark.
    shift
    name=${1:-}
    bin=$(find "$BUILD_DIR/bench" -type f -name "$name" -perm -u+x 2>/dev/null | head -n 1)
    [ -n "$name" ] && [ -x "$bin" ] || { echo "ivelo: no benchmark '$name' built in $BUILD_DIR/bench" >&2; exit 2; }
    shift
    start_pg
    "$bin" "$@"
    ;;
  check)
    # The tests already built, on both engines, without building; further
    # arguments go to ctest (e.g. ./ivelo.sh check -R tests_stock).
    shift
    start_pg
    status=0
    run_tests sqlite "$@" || status=1
    run_tests postgres "$@" || status=1
    exit $status
    ;;
  *) echo "usage: $0 deps|build|run|test|check [ctest options]|format|format-check|slowest [N]|bench NAME [options]" >&2; exit 2 ;;
esac
