#!/usr/bin/env bash
# The daily report over 100,000 activities against --export of the same data
# file: wall time (best of a few runs) and peak memory of each, with the
# targets: the report at most 2 times the export's time, and within 128 MB;
# then the same report from a schedule on PostgreSQL, at most 2 times the
# report from SQLite.
#
# Needs ORVIKS_BIN (the orviks binary), python3 (to write the record file),
# /usr/bin/time and the PostgreSQL server binaries (pg_config --bindir). BENCH_ACTIVITIES and BENCH_RUNS change the size and the
# number of runs.
set -euo pipefail

ORVIKS_BIN=${ORVIKS_BIN:-build/orviks}
ORVIKS_BIN=$(realpath "$ORVIKS_BIN")
server_script=$(cd "$(dirname "$0")/.." && pwd)/tests/support/postgres_server.sh
ACTIVITIES=${BENCH_ACTIVITIES:-100000}
RUNS=${BENCH_RUNS:-5}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/bench-daily-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

# 178-byte records: 40% due every day, 20% on some weekdays, 20% weekly on
# some weekdays of every week, 20% monthly on one day; reminder windows of 0
# to 7 days; 60 people, 25 locations, 300 activity names.
python3 - "$ACTIVITIES" > records.bin <<'PY'
import random, sys
count = int(sys.argv[1])
rng = random.Random(1989)
out = sys.stdout.buffer
def text(value, width):
    return value.encode()[:width].ljust(width, b' ')
for i in range(count):
    kind = rng.random()
    weekdays = b''.join(b'X' if rng.random() < 0.5 else b' ' for _ in range(7))
    weeks_of_year = b'\x00' * 7
    day_of_month = b'00'
    if kind < 0.4:
        frequency, weekdays = b'D', b'X' * 7
    elif kind < 0.6:
        frequency = b'D'
    elif kind < 0.8:
        frequency, weeks_of_year = b'W', b'\xff' * 6 + b'\xf8'
    else:
        frequency, day_of_month = b'M', b'%02d' % rng.randint(1, 28)
    timed = rng.random() < 0.5
    record = b''.join([
        b'%08d' % i,
        text('ACT%03d' % rng.randrange(300), 10),
        text('PERSON%02d' % rng.randrange(60), 10),
        text('PLACE%02d' % rng.randrange(25), 10),
        b'%02d' % rng.randrange(10),
        text('Description of activity %d' % i, 40) + text('second line %d' % i if rng.random() < 0.3 else '', 40),
        b' ' * 5,
        b'%02d%02d' % (rng.randrange(4), rng.randrange(60)),
        b'M',
        b'%02d%02d' % (rng.randint(1, 12), rng.randrange(60)) if timed else b'0000',
        rng.choice([b'AM', b'PM']),
        frequency, day_of_month, weekdays, b'X' * 5, b'X' * 12,
        b'%02d' % rng.randint(0, 7),
        b'%06d' % (rng.randrange(100000) if rng.random() < 0.5 else 0),
        weeks_of_year,
    ])
    assert len(record) == 178
    out.write(record)
PY

"$ORVIKS_BIN" --import records.bin BENCH.DAT > /dev/null

# One run of a command: its wall time in seconds (from the shell's clock, in
# microseconds), its CPU time (user + system) and its peak resident size in kB.
run_once() {
    local start end
    start=$EPOCHREALTIME
    /usr/bin/time -f '%U %S %M' -o time.txt "$@" > /dev/null
    end=$EPOCHREALTIME
    read -r user system kilobytes < time.txt
    awk -v s="$start" -v e="$end" -v u="$user" -v y="$system" -v k="$kilobytes" \
        'BEGIN { printf "%.4f %.2f %d\n", e - s, u + y, k }'
}

# The runs of the export and the report alternate, so that both see the same
# load of the machine; the best wall time of each is kept, and the largest
# peak memory.
export_s=999 report_s=999 export_cpu=0 report_cpu=0 export_kb=0 report_kb=0
for _ in $(seq "$RUNS"); do
    read -r s c k < <(run_once "$ORVIKS_BIN" --export exported.bin BENCH.DAT)
    if awk "BEGIN{exit !($s < $export_s)}"; then export_s=$s export_cpu=$c; fi
    (( k > export_kb )) && export_kb=$k
    rm -f printout.txt
    read -r s c k < <(PRN=printout.txt run_once "$ORVIKS_BIN" --daily-report 03/14/89 BENCH.DAT)
    if awk "BEGIN{exit !($s < $report_s)}"; then report_s=$s report_cpu=$c; fi
    (( k > report_kb )) && report_kb=$k
done
lines=$(tr -cd '\n' < printout.txt | wc -c)
pages=$(tr -cd '\f' < printout.txt | wc -c)
entries_note="$(wc -c < printout.txt) bytes"

ratio=$(awk "BEGIN{printf \"%.2f\", $report_s / $export_s}")
echo "daily report over $ACTIVITIES activities ($lines lines, $pages page ejects, $entries_note), best of $RUNS runs"
printf '  --export        %6.3f s wall  %5.2f s cpu  peak %6.1f MB\n' "$export_s" "$export_cpu" "$(awk "BEGIN{print $export_kb/1024}")"
printf '  --daily-report  %6.3f s wall  %5.2f s cpu  peak %6.1f MB\n' "$report_s" "$report_cpu" "$(awk "BEGIN{print $report_kb/1024}")"
echo "  report / export wall time: $ratio (target at most 2)"
status=0
awk "BEGIN{exit !($report_s <= 2 * $export_s)}" || { echo "  over the time target"; status=1; }
(( report_kb <= 128 * 1024 )) || { echo "  over the 128 MB target"; status=1; }

# The same report from a schedule on PostgreSQL (a server of the benchmark's
# own, with fsync on), against the report from SQLite: at most 2 times its
# time, the connection included, and the same bytes.
state="$WORK/postgres.state"
trap 'bash "$server_script" stop "$state" || true; rm -rf "$WORK"' EXIT
ORVIKS_SERVER_FSYNC=on bash "$server_script" start "$state" $$
socket=$(cat "$state")
"$(pg_config --bindir)/createdb" -h "$socket" bench
schedule="postgresql:///bench?host=$socket"
"$ORVIKS_BIN" --import records.bin "$schedule" > /dev/null
server_s=999 server_cpu=0 server_kb=0
for _ in $(seq "$RUNS"); do
    rm -f server.txt
    read -r s c k < <(PRN=server.txt run_once "$ORVIKS_BIN" --daily-report 03/14/89 "$schedule")
    if awk "BEGIN{exit !($s < $server_s)}"; then server_s=$s server_cpu=$c; fi
    (( k > server_kb )) && server_kb=$k
done
cmp -s server.txt printout.txt || { echo "  the report from PostgreSQL differs"; status=1; }
server_ratio=$(awk "BEGIN{printf \"%.2f\", $server_s / $report_s}")
printf '  --daily-report on PostgreSQL  %6.3f s wall  %5.2f s cpu  peak %6.1f MB\n' "$server_s" "$server_cpu" "$(awk "BEGIN{print $server_kb/1024}")"
echo "  PostgreSQL / SQLite report wall time: $server_ratio (target at most 2)"
awk "BEGIN{exit !($server_s <= 2 * $report_s)}" || { echo "  over the time target"; status=1; }
exit $status
