#!/usr/bin/env bash
# A PostgreSQL server of the tests' own: its data and its Unix socket in a
# new short directory under /tmp, no TCP port, run as the user postgres when
# this runs as root (initdb refuses root), with the binaries of
# `pg_config --bindir`. The user running this gets a role of its own (a
# superuser), so that the tests connect without naming one.
#
#   postgres_server.sh start STATE [PID]   start a server; STATE receives its socket directory
#   postgres_server.sh stop STATE          stop it and remove its directory
#
# Should the process that started it (ctest, or a test program: PID, by
# default the parent of this script) end without a stop, a watcher stops the server and removes its directory within a few
# seconds. The database encoding is UTF8 with an ICU collation that does not
# order by bytes, so that the tests show the keys ordered byte by byte anyway.
# The server runs with fsync off (a test kills programs, never the server),
# unless ORVIKS_SERVER_FSYNC=on (for a benchmark of committed writes).
# ORVIKS_SERVER_TLS_PORT=PORT makes it listen on 127.0.0.1 at PORT too, with
# TLS on, its certificate a self-signed one for the host name
# orviks-test-server (no other), kept as root.crt in the directory.
set -euo pipefail

action=${1:?start or stop}
state=${2:?the state file}

bindir=$(pg_config --bindir)
as_server=()
if [ "$(id -u)" -eq 0 ]; then
    as_server=(runuser -u postgres --)
fi

stop_server() {
    local base=$1
    [ -d "$base/data" ] || return 0
    "${as_server[@]}" "$bindir/pg_ctl" -D "$base/data" -m fast -w -t 30 stop >/dev/null 2>&1 ||
        "${as_server[@]}" "$bindir/pg_ctl" -D "$base/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$base"
}

fail() {
    echo "postgres_server.sh: $*" >&2
    exit 1
}

case "$action" in
start)
    # A server left by a run that was cut short goes first.
    if [ -s "$state" ]; then stop_server "$(cat "$state")"; fi
    mkdir -p "$(dirname "$state")"
    base=$(mktemp -d /tmp/orvpg.XXXXXX)
    # The state names the directory before anything runs in it, so that a
    # stop finds whatever was left.
    echo "$base" >"$state" || { rm -rf "$base"; fail "cannot write $state"; }
    chmod 755 "$base"
    if [ ${#as_server[@]} -gt 0 ]; then chown postgres: "$base"; fi
    if ! "${as_server[@]}" "$bindir/initdb" -D "$base/data" -U postgres --auth=trust --no-sync \
        --encoding=UTF8 --locale=C.UTF-8 --locale-provider=icu --icu-locale=und >"$base/initdb.log" 2>&1; then
        cat "$base/initdb.log" >&2
        rm -rf "$base" "$state"
        fail "initdb failed"
    fi
    port=5432 listen="" ssl=off
    if [ -n "${ORVIKS_SERVER_TLS_PORT:-}" ]; then
        port=$ORVIKS_SERVER_TLS_PORT listen=127.0.0.1 ssl=on
        if ! openssl req -new -x509 -days 2 -nodes -subj /CN=orviks-test-server -newkey rsa:2048 \
            -keyout "$base/data/server.key" -out "$base/data/server.crt" >"$base/openssl.log" 2>&1; then
            cat "$base/openssl.log" >&2
            stop_server "$base"
            rm -f "$state"
            fail "no certificate for the server"
        fi
        cp "$base/data/server.crt" "$base/root.crt"
        chmod 600 "$base/data/server.key"
        if [ ${#as_server[@]} -gt 0 ]; then chown postgres: "$base/data/server.key" "$base/data/server.crt"; fi
    fi
    if ! "${as_server[@]}" "$bindir/pg_ctl" -D "$base/data" -l "$base/server.log" -w -t 60 \
        -o "-c listen_addresses='$listen' -c port=$port -c ssl=$ssl -c unix_socket_directories='$base' -c fsync=${ORVIKS_SERVER_FSYNC:-off} -c max_connections=300" \
        start >/dev/null 2>&1; then
        cat "$base/server.log" >&2 || true
        stop_server "$base"
        rm -f "$state"
        fail "the server did not start"
    fi
    # The watcher: gone with the starter, the server goes too.
    starter=${3:-$PPID}
    setsid bash -c '
        while kill -0 "$1" 2>/dev/null && [ -d "$2/data" ]; do sleep 2; done
        if [ -d "$2/data" ]; then
            '"${as_server[*]:+${as_server[*]} }"'"$3/pg_ctl" -D "$2/data" -m immediate -w stop
            rm -rf "$2"
            if [ "$(cat "$4" 2>/dev/null)" = "$2" ]; then rm -f "$4"; fi
        fi' watcher "$starter" "$base" "$bindir" "$state" </dev/null >/dev/null 2>&1 &
    user=$(id -un)
    if [ "$user" != postgres ] && ! "$bindir/psql" -X -q -h "$base" -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 \
        -c "CREATE ROLE \"$user\" SUPERUSER LOGIN" >/dev/null; then
        stop_server "$base"
        rm -f "$state"
        fail "no role for $user"
    fi
    ;;
stop)
    if [ -s "$state" ]; then
        stop_server "$(cat "$state")"
        rm -f "$state"
    fi
    ;;
*)
    fail "unknown action $action"
    ;;
esac
