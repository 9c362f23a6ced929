#!/usr/bin/env bash
# pixelkeep-server under hostile clients and as several processes, all on loopback, each part
# bounded in time (about three minutes in all):
#   1. the save load and GET /health, quiet and then with 130 slow-loris and 2,000 idle
#      connections held open (SQLite);
#   2. a 1 GB header flood: the server's resident memory after it, and its peak;
#   3. SIGTERM with 20 slow clients connected and a save load running: time to exit, and the
#      requests under way that got no answer;
#   4. one and then three servers on one PostgreSQL: saves/s and p99, then balances and one
#      receipt checked through all three;
#   5. 300 slow bodies (1 MiB announced, a byte every 2 s) from one address;
#   6. 10,000 idle connections from one address;
#   7. 400 connections of one address asking for a 1.9 MB answer and never reading it;
#      for 5 to 7: other clients' saves and GET /health during the attack, and the server's
#      resident memory (goal: save p99 under 50 ms, 0 errors, under 300 MB);
#   8. 64 clients saving on PostgreSQL to one server directly, then through HAProxy in front
#      of three servers, then a rolling restart of the three (SIGTERM, start again) under that
#      load: the errors the clients saw.
# The attacks come from 127.0.0.2, the other clients from 127.0.0.1.
# Usage: bench/backend/hostile.sh [BUILD_DIR] [PARTS]   (PARTS: e.g. "1 5", default all)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
parts=${2:-1 2 3 4 5 6 7 8}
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

# Ten thousand connections need as many descriptors, here and in the server.
ulimit -n "$(ulimit -Hn)"

# attack NAME SECONDS WARMUP [hostile options...]: a SQLite server, the attack from 127.0.0.2
# for SECONDS, and after WARMUP seconds the save load and /health from 127.0.0.1 for 10 s.
attack() {
    local name=$1 seconds=$2 warmup=$3
    shift 3
    start_server "$name" "sqlite:$work/$name.sqlite"
    "$hostile" --port "$port" --from 127.0.0.2 --seconds "$seconds" "$@" &
    local attacker=$!
    pids+=("$attacker")
    sleep "$warmup"
    "$load" --url "http://127.0.0.1:$port" --phases save --clients 32 --seconds 10 --health
    echo "server: $(rss "$pid" VmRSS) resident, peak $(rss "$pid" VmHWM)"
    wait "$attacker" || true
    kill "$pid"; wait "$pid" || true
}

if [[ " $parts " == *" 1 "* ]]; then
    echo "== 1. 130 slow-loris and 2,000 idle connections (SQLite)"
    start_server slow "sqlite:$work/slow.sqlite"
    echo "-- quiet"
    "$load" --url "http://127.0.0.1:$port" --phases save --clients 32 --seconds 10 --health
    "$hostile" --port "$port" --from 127.0.0.2 --slow 130 --idle 2000 --seconds 16 &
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

if [[ " $parts " == *" 5 "* ]]; then
    echo "== 5. 300 slow bodies from one address (SQLite)"
    attack body 18 4 --slow-body 300
fi

if [[ " $parts " == *" 6 "* ]]; then
    echo "== 6. 10,000 idle connections from one address (SQLite)"
    attack idle 20 6 --idle 10000
fi

if [[ " $parts " == *" 7 "* ]]; then
    echo "== 7. 400 slow readers of a 1.9 MB answer from one address (SQLite)"
    attack reader 24 8 --slow-readers 400
fi

if [[ " $parts " == *" 8 "* ]]; then
    echo "== 8. 64 clients saving on PostgreSQL, direct and through HAProxy; a rolling restart"
    [[ $(type -t pg_stop) == function ]] || { source scripts/postgres.sh; pg_start >/dev/null; }
    haproxy=/usr/sbin/haproxy
    [[ -x $haproxy ]] || { echo "haproxy is not installed (scripts/setup)" >&2; exit 1; }
    free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
    # start_at I: server I on its own fixed port, trusting the balancer's address.
    declare -A ports serverpids
    start_at() {
        local i=$1
        "$server" --listen "127.0.0.1:${ports[$i]}" --db "$PIXELKEEP_TEST_PG" --quiet --threads 24 \
            --trusted-proxy 127.0.0.9 >"$work/lb$i.out" 2>>"$work/lb$i.log" &
        serverpids[$i]=$!
        pids+=("$!")
        for _ in $(seq 200); do grep -q listening "$work/lb$i.out" 2>/dev/null && break; sleep 0.05; done
    }
    for i in 1 2 3; do ports[$i]=$(free_port); start_at "$i"; done
    echo "-- one server, direct"
    "$load" --url "http://127.0.0.1:${ports[1]}" --phases save --clients 64 --seconds 10
    echo "-- three servers, the clients spread over them directly"
    "$load" --url "http://127.0.0.1:${ports[1]},http://127.0.0.1:${ports[2]},http://127.0.0.1:${ports[3]}" \
        --phases save --clients 64 --seconds 10
    front=$(free_port)
    {
        printf 'global\n  maxconn 8192\n'
        printf 'defaults\n  mode http\n  timeout connect 2s\n  timeout client 30s\n  timeout server 30s\n'
        printf '  timeout http-keep-alive 5s\n  retries 3\n  option redispatch 1\n  option http-buffer-request\n'
        printf '  retry-on conn-failure empty-response response-timeout\n'
        printf 'frontend game\n  bind 127.0.0.1:%s\n  default_backend servers\n' "$front"
        printf 'backend servers\n  balance roundrobin\n  option httpchk GET /health\n'
        printf '  http-check expect status 200\n'
        printf '  default-server inter 200ms fall 1 rise 2 send-proxy source 127.0.0.9\n'
        for i in 1 2 3; do printf '  server s%s 127.0.0.1:%s check\n' "$i" "${ports[$i]}"; done
    } >"$work/haproxy.cfg"
    "$haproxy" -db -f "$work/haproxy.cfg" >/dev/null 2>"$work/haproxy.log" &
    pids+=("$!")
    sleep 2
    echo "-- three servers behind HAProxy"
    "$load" --url "http://127.0.0.1:$front" --phases save --clients 64 --seconds 10
    echo "-- a rolling restart of the three under the same load"
    "$load" --url "http://127.0.0.1:$front" --phases save --clients 64 --seconds 16 >"$work/rolling.load" 2>&1 &
    loader=$!
    sleep 2
    for i in 1 2 3; do
        kill -TERM "${serverpids[$i]}"
        status=0
        wait "${serverpids[$i]}" || status=$?
        start_at "$i"
        echo "server $i: stopped with status $status, started again"
        sleep 3
    done
    wait "$loader" || true
    echo "load during the restarts: $(grep '^save' "$work/rolling.load")"
fi
