#!/usr/bin/env bash
# Runs pixelkeep-load against pixelkeep-server on SQLite and on a private PostgreSQL cluster,
# both on loopback. Usage: bench/backend/run.sh [BUILD_DIR] [pixelkeep-load options...]
# (default build folder: build; e.g. bench/backend/run.sh build --clients 64 --seconds 10)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
shift || true
server=$build/apps/server/pixelkeep-server
load=$build/bench/backend/pixelkeep-load
[[ -x $server && -x $load ]] || { echo "build first: scripts/build $build" >&2; exit 1; }

# The load logs in every client from one address; per-address login limits would refuse it.
export PIXELKEEP_LOGINS_PER_MINUTE=0 PIXELKEEP_NEW_ACCOUNTS_PER_MINUTE=0
# Crystals for the pay phases.
export PIXELKEEP_STARTING_BALANCES=GD=1000000000

work=$(mktemp -d)
pid=
cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    [[ $(type -t pg_stop) == function ]] && pg_stop
    rm -rf "$work"
}
trap cleanup EXIT

run() {
    local db=$1 label=$2
    shift 2
    "$server" --listen 127.0.0.1:0 --db "$db" --quiet >"$work/out" 2>"$work/log" &
    pid=$!
    for _ in $(seq 100); do grep -q listening "$work/out" 2>/dev/null && break; sleep 0.1; done
    local port
    port=$(grep -o '[0-9]*$' "$work/out")
    echo "== $label"
    "$load" --url "http://127.0.0.1:$port" "$@"
    kill "$pid"
    wait "$pid" || true
    pid=
}

run "sqlite:$work/bench.sqlite" SQLite "$@"
source scripts/postgres.sh
pg_start >/dev/null
run "$PIXELKEEP_TEST_PG" PostgreSQL "$@"
