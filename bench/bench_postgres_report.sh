#!/usr/bin/env bash
# The import into a schedule on PostgreSQL (one run), and the daily report
# from it beside the same report from SQLite, at 100,000 activities
# (BENCH_POSTGRES_SIZE): wall time (median of the runs), peak memory, the
# same bytes, and the target of at most 2 times the SQLite report's time,
# the connection included. The server is one of the benchmark's own (the
# tests' server script), with fsync on.
set -euo pipefail
source "$(dirname "$0")/bench_lib.bash"

count=${BENCH_POSTGRES_SIZE:-100000}
runs=${BENCH_RUNS:-5}
server_script=$(cd "$(dirname "$0")/.." && pwd)/tests/support/postgres_server.sh
state="$WORK/postgres.state"
trap 'bash "$server_script" stop "$state" || true; [ -n "${BENCH_WORK:-}" ] || rm -rf "$WORK"' EXIT

sqlite_file=$(data_file "$count")
ORVIKS_SERVER_FSYNC=on bash "$server_script" start "$state" $$
socket=$(cat "$state")
"$(pg_config --bindir)/createdb" -h "$socket" bench
schedule="postgresql:///bench?host=$socket"
read -r import_wall _ _ import_peak _ status < <(measured "$ORVIKS_BIN" --import "$(records_file "$count")" "$schedule")
[ "$status" = 0 ] || { echo "the import into PostgreSQL failed" >&2; exit 1; }

declare -A walls peaks
for engine in sqlite postgres; do walls[$engine]="" peaks[$engine]=0; done
for _ in $(seq "$runs"); do
    for engine in sqlite postgres; do
        name=$sqlite_file
        [ "$engine" = postgres ] && name=$schedule
        rm -f "$WORK/report-$engine.txt"
        read -r wall _ _ peak _ status < <(PRN="$WORK/report-$engine.txt" measured "$ORVIKS_BIN" --daily-report 03/14/89 "$name")
        [ "$status" = 0 ] || { echo "the report from $engine failed" >&2; exit 1; }
        walls[$engine]+=" $wall"
        (( peak > peaks[$engine] )) && peaks[$engine]=$peak
    done
done

printf 'import of %s records into PostgreSQL: %.3f s wall, peak %.1f MB\n' "$(grouped "$count")" "$import_wall" \
    "$(awk "BEGIN{print $import_peak/1024}")"
echo "daily report of 03/14/89 over $(grouped "$count") activities, median of $runs runs"
for engine in sqlite postgres; do
    # shellcheck disable=SC2086
    printf '  %-10s %7.3f s wall  peak %7.1f MB\n' "$engine" "$(median ${walls[$engine]})" \
        "$(awk "BEGIN{print ${peaks[$engine]}/1024}")"
done
# shellcheck disable=SC2086
ratio=$(awk "BEGIN{printf \"%.2f\", $(median ${walls[postgres]}) / $(median ${walls[sqlite]})}")
echo "  PostgreSQL / SQLite: $ratio (target at most 2)"
status=0
cmp -s "$WORK/report-sqlite.txt" "$WORK/report-postgres.txt" || { echo "  the report from PostgreSQL differs"; status=1; }
awk "BEGIN{exit !($ratio <= 2)}" || { echo "  over the time target"; status=1; }
exit $status
