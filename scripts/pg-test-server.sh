#!/bin/bash
# A throwaway PostgreSQL cluster for the tests, on 127.0.0.1 only, in a temporary folder.
#   pg-test-server.sh start STATE_DIR [nossl]   starts it on a free port and writes STATE_DIR/server.env
#   pg-test-server.sh stop STATE_DIR            stops it (fast) and removes its folder
# As root, the cluster runs as the unprivileged system user postgres, which owns the temporary folder.
# The superuser evrimo_admin logs in without a password over TCP; every other role needs its password.
set -euo pipefail

cmd=${1:?start or stop}
state=${2:?state folder}
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$pgbin" ] || [ ! -x "$pgbin/initdb" ]; then
    echo "PostgreSQL server programs (package postgresql) not found" >&2
    exit 1
fi

as_owner() {
    if [ "$(id -u)" = 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

stop_cluster() {
    local data=$1
    if [ -f "$data/db/postmaster.pid" ]; then
        as_owner "$pgbin/pg_ctl" -D "$data/db" -m fast -w -t 60 stop > /dev/null || true
    fi
    case "$data" in
    /tmp/evrimo-pg.*) rm -rf "$data" ;;
    esac
}

case "$cmd" in
start)
    mkdir -p "$state"
    if [ -f "$state/server.env" ]; then
        # A cluster left by an interrupted run goes first.
        stop_cluster "$(sed -n 's/^EVRIMO_PG_DATA=//p' "$state/server.env")"
        rm -f "$state/server.env"
    fi
    data=$(mktemp -d /tmp/evrimo-pg.XXXXXX)
    trap 'stop_cluster "$data"' ERR INT TERM
    if [ "$(id -u)" = 0 ]; then
        chown postgres:postgres "$data"
    fi
    chmod 700 "$data"
    as_owner "$pgbin/initdb" -D "$data/db" -U evrimo_admin -A trust -E UTF8 --locale=C --no-sync > "$data/initdb.log"
    cat > "$data/db/pg_hba.conf" <<HBA
local all all trust
host all evrimo_admin 127.0.0.1/32 trust
host all all 127.0.0.1/32 scram-sha-256
HBA
    ssl=off
    if [ "${3:-}" != nossl ] && command -v openssl > /dev/null; then
        as_owner openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
            -keyout "$data/db/server.key" -out "$data/db/server.crt" 2> /dev/null
        ssl=on
    fi
    started=no
    for _ in $(seq 1 20); do
        port=$((20000 + RANDOM % 30000))
        if as_owner "$pgbin/pg_ctl" -D "$data/db" -l "$data/server.log" -w -t 60 \
            -o "-p $port -k $data -c listen_addresses=127.0.0.1 -c fsync=off -c ssl=$ssl -c max_connections=200" \
            start > /dev/null; then
            started=yes
            break
        fi
    done
    if [ $started != yes ]; then
        cat "$data/server.log" >&2 || true
        stop_cluster "$data"
        exit 1
    fi
    trap - ERR INT TERM
    cat > "$state/server.env" <<ENV
EVRIMO_PG_HOST=127.0.0.1
EVRIMO_PG_PORT=$port
EVRIMO_PG_ADMIN=evrimo_admin
EVRIMO_PG_DATA=$data
EVRIMO_PG_SSL=$ssl
ENV
    echo "PostgreSQL test server on 127.0.0.1:$port ($data)"
    ;;
stop)
    if [ -f "$state/server.env" ]; then
        stop_cluster "$(sed -n 's/^EVRIMO_PG_DATA=//p' "$state/server.env")"
        rm -f "$state/server.env"
    fi
    ;;
*)
    echo "usage: $0 start|stop STATE_DIR [nossl]" >&2
    exit 2
    ;;
esac
