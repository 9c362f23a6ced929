# Sourced by scripts/test (and the backend benchmark): pg_start starts a private PostgreSQL
# cluster in a temporary folder on a free loopback port and exports PIXELKEEP_TEST_PG with its
# connection URL; pg_stop stops it and removes the folder. PostgreSQL refuses to run as root,
# so as root the cluster belongs to the unprivileged "postgres" (or "nobody") user.

pg_start() {
    local bindir
    bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    if [[ -z "$bindir" || ! -x "$bindir/initdb" ]]; then
        echo "postgres.sh: initdb not found under /usr/lib/postgresql; install the postgresql package (scripts/setup)" >&2
        return 1
    fi
    PK_PG_BIN=$bindir
    PK_PG_AS=()
    if [[ $(id -u) -ne 0 ]]; then
        PK_PG_DIR=$(mktemp -d "${TMPDIR:-/tmp}/pixelkeep-pg.XXXXXX")
    else
        # Under /tmp, which the unprivileged owner can reach whatever TMPDIR root has.
        PK_PG_DIR=$(mktemp -d /tmp/pixelkeep-pg.XXXXXX)
        local user=postgres
        id -u "$user" >/dev/null 2>&1 || user=nobody
        chown "$user" "$PK_PG_DIR"
        PK_PG_AS=(runuser -u "$user" --)
    fi
    chmod 700 "$PK_PG_DIR"

    local password
    password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    "${PK_PG_AS[@]}" sh -c "umask 077; printf '%s\n' '$password' > '$PK_PG_DIR/pwfile'"
    if ! "${PK_PG_AS[@]}" "$bindir/initdb" -D "$PK_PG_DIR/data" -U pixelkeep \
        --pwfile="$PK_PG_DIR/pwfile" --auth=scram-sha-256 -E UTF8 --no-locale \
        >"$PK_PG_DIR/initdb.log" 2>&1; then
        cat "$PK_PG_DIR/initdb.log" >&2
        echo "postgres.sh: initdb failed" >&2
        return 1
    fi

    # A port nobody listens on; if another process takes it first, pg_ctl fails and we retry.
    local port attempt started=0
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
        port=$((20000 + RANDOM % 40000))
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then continue; fi
        if "${PK_PG_AS[@]}" "$bindir/pg_ctl" -D "$PK_PG_DIR/data" -l "$PK_PG_DIR/server.log" -w -t 60 \
            -o "-p $port -k $PK_PG_DIR -c listen_addresses=127.0.0.1 -c max_connections=600" \
            start >"$PK_PG_DIR/pg_ctl.log" 2>&1; then
            started=1
            break
        fi
    done
    if [[ $started -ne 1 ]]; then
        cat "$PK_PG_DIR/pg_ctl.log" "$PK_PG_DIR/server.log" >&2 || true
        echo "postgres.sh: the PostgreSQL server did not start" >&2
        return 1
    fi
    PK_PG_PORT=$port
    if ! PGPASSWORD=$password "$bindir/createdb" -h 127.0.0.1 -p "$port" -U pixelkeep pixelkeep_test; then
        echo "postgres.sh: createdb failed" >&2
        return 1
    fi
    export PIXELKEEP_TEST_PG="postgresql://pixelkeep:$password@127.0.0.1:$port/pixelkeep_test"
    echo "postgres.sh: PostgreSQL test server on 127.0.0.1:$port"
}

pg_stop() {
    if [[ -n "${PK_PG_DIR:-}" && -d "$PK_PG_DIR" ]]; then
        if [[ -f "$PK_PG_DIR/data/postmaster.pid" ]]; then
            "${PK_PG_AS[@]}" "$PK_PG_BIN/pg_ctl" -D "$PK_PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
        fi
        rm -rf "$PK_PG_DIR"
    fi
    PK_PG_DIR=
    unset PIXELKEEP_TEST_PG
}
