#!/usr/bin/env bash
# pixelkeep-server under hostile clients and as several processes, all on loopback, each part
# bounded in time (about three minutes in all):
#   1. the save load and GET /health, quiet and then with 130 slow-loris and 2,000 idle
#      connections held open (SQLite);
#   2. a 1 GB header flood: the server's resident memory after it, and its peak;
#   3. SIGTERM with 20 slow clients connected and a save load running: time to exit, and the
#      requests under way that got no answer;
#   4. one and then three servers on one PostgreSQL: saves/s and p99, then balances and one
#      receipt checked through all three.
# Usage: bench/backend/hostile.sh [BUILD_DIR] [PARTS]   (PARTS: e.g. "1 2 3 4", the default)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
parts=${2:-1 2 3 4}
server=$build/apps/server/pixelkeep-server
load=$build/bench/backend/pixelkeep-load
hostile=$build/bench/backend/pixelkeep-hostile
[[ -x $server && -x $load && -x $hostile ]] || { echo "build first: cmake --build $build" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    [[ $(type -t pg_stop) == function && -n ${PIXELKEEP_TEST_PG:-} ]] && pg_stop
    rm -rf "$work"
}
trap cleanup EXIT

# The load logs in every client from one address; per-address login limits would refuse it.
export PIXELKEEP_LOGINS_PER_MINUTE=0 PIXELKEEP_NEW_ACCOUNTS_PER_MINUTE=0
export PIXELKEEP_OPERATOR_KEY=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')

# start_server NAME DB [options...]: sets $pid and $port.
start_server() {
    local name=$1 db=$2
    shift 2
    "$server" --listen 127.0.0.1:0 --db "$db" --quiet "$@" >"$work/$name.out" 2>"$work/$name.log" &
    pid=$!
    pids+=("$pid")
    for _ in $(seq 200); do grep -q listening "$work/$name.out" 2>/dev/null && break; sleep 0.05; done
    port=$(grep -o '[0-9]*$' "$work/$name.out")
}

rss() { awk -v k="$2" '$1 == k":" { print $2 / 1024 " MB" }' "/proc/$1/status"; }

if [[ " $parts " == *" 1 "* ]]; then
    echo "== 1. 130 slow-loris and 2,000 idle connections (SQLite)"
    start_server slow "sqlite:$work/slow.sqlite"
    echo "-- quiet"
    "$load" --url "http://127.0.0.1:$port" --phases save --clients 32 --seconds 10 --health
    "$hostile" --port "$port" --slow 130 --idle 2000 --seconds 16 &
    pids+=($!)
    sleep 3
    echo "-- with the hostile connections held open"
    "$load" --url "http://127.0.0.1:$port" --phases save --clients 32 --seconds 10 --health
    wait "${pids[-1]}"
    kill "$pid"; wait "$pid" || true
fi

if [[ " $parts " == *" 2 "* ]]; then
    echo "== 2. a 1 GB header flood"
    start_server flood "sqlite:$work/flood.sqlite"
    echo "server before: $(rss "$pid" VmRSS)"
    "$hostile" --port "$port" --flood-bytes 1000000000 --flood-connections 16
    echo "server after: $(rss "$pid" VmRSS) resident, peak $(rss "$pid" VmHWM)"
    "$load" --url "http://127.0.0.1:$port" --phases load --clients 4 --seconds 1 | tail -n 1
    kill "$pid"; wait "$pid" || true
fi

if [[ " $parts " == *" 3 "* ]]; then
    echo "== 3. SIGTERM with 20 slow clients and a save load"
    start_server term "sqlite:$work/term.sqlite"
    "$hostile" --port "$port" --slow 20 --seconds 15 >/dev/null &
    pids+=($!)
    "$load" --url "http://127.0.0.1:$port" --phases save --clients 16 --seconds 6 >"$work/term.load" 2>&1 &
    loader=$!
    sleep 3
    start=$(date +%s.%N)
    kill -TERM "$pid"
    status=0
    wait "$pid" || status=$?
    echo "exited with status $status after $(echo "$(date +%s.%N) - $start" | bc) s"
    wait "$loader" || true
    echo "load during the stop: $(grep '^save' "$work/term.load")"
    echo "(errors after the exit are refused connections; unanswered: sent with no answer)"
    grep -c "stopped" "$work/term.log" >/dev/null && echo "log: $(tail -n 1 "$work/term.log")"
fi

if [[ " $parts " == *" 4 "* ]]; then
    echo "== 4. three servers on one PostgreSQL"
    source scripts/postgres.sh
    pg_start >/dev/null
    export PIXELKEEP_STORE_PUBLIC_KEY=$("$load" --make-store-key "$work/store.pem")
    # 24 database connections per server: three servers stay under PostgreSQL's 100.
    start_server pg1 "$PIXELKEEP_TEST_PG" --threads 24 --content content
    echo "-- one server"
    "$load" --url "http://127.0.0.1:$port" --phases save --clients 48 --seconds 10
    urls=http://127.0.0.1:$port
    start_server pg2 "$PIXELKEEP_TEST_PG" --threads 24
    urls=$urls,http://127.0.0.1:$port
    start_server pg3 "$PIXELKEEP_TEST_PG" --threads 24
    urls=$urls,http://127.0.0.1:$port
    echo "-- three servers, the clients spread over them"
    "$load" --url "$urls" --phases save --clients 48 --seconds 10
    "$load" --url "$urls" --exact --store-key "$work/store.pem"
fi
