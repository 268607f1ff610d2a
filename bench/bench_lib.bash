# What the benchmark scripts share (sourced, not run by itself): the tools,
# the work directory, the CPUs the timed commands are pinned to, the record
# files and data files of each size, and medians.
#
# ORVIKS_BIN     the orviks binary (build/orviks)
# BENCH_TOOLS    where generate_records, measure_command and time_screen_keys
#                are (the bench folder beside ORVIKS_BIN)
# BENCH_WORK     a directory for the record and data files, kept afterwards and
#                shared by the scripts of one make bench; a temporary one, removed
#                at the end, when unset
# BENCH_CPUS     the CPUs for taskset (the last four, or every one on a machine
#                of fewer than six)

ORVIKS_BIN=$(realpath "${ORVIKS_BIN:-build/orviks}")
BENCH_TOOLS=$(realpath "${BENCH_TOOLS:-$(dirname "$ORVIKS_BIN")/bench}")
for tool in generate_records measure_command time_screen_keys; do
    [ -x "$BENCH_TOOLS/$tool" ] || { echo "missing $BENCH_TOOLS/$tool: build first (make build)" >&2; exit 1; }
done

if [ -z "${BENCH_CPUS:-}" ]; then
    cpus=$(nproc)
    if (( cpus >= 6 )); then BENCH_CPUS="$((cpus - 4))-$((cpus - 1))"; else BENCH_CPUS="0-$((cpus - 1))"; fi
fi

if [ -n "${BENCH_WORK:-}" ]; then
    mkdir -p "$BENCH_WORK"
    WORK=$(realpath "$BENCH_WORK")
else
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/orviks-bench-XXXXXX")
    trap 'rm -rf "$WORK"' EXIT
fi

# Runs a command pinned to BENCH_CPUS, its standard output discarded; prints
# "WALL_S USER_S SYSTEM_S PEAK_KB WRITTEN_KB STATUS".
measured() {
    local result="$WORK/measured.txt"
    taskset -c "$BENCH_CPUS" "$BENCH_TOOLS/measure_command" "$result" "$@" > /dev/null || true
    cat "$result"
}

# The record file of COUNT activities, written once (not timed).
records_file() {
    local count=$1 file="$WORK/RECORDS-$1.bin"
    if [ ! -f "$file" ] || [ "$BENCH_TOOLS/generate_records" -nt "$file" ] ||
       (( $(stat -c %s "$file") != count * 178 )); then
        "$BENCH_TOOLS/generate_records" "$count" "$file.new"
        mv "$file.new" "$file"
    fi
    echo "$file"
}

remove_data_file() { rm -f "$1" "$1-wal" "$1-shm" "$1-journal"; }

# The data file of COUNT activities: one already made by this orviks binary
# (by the import benchmark of the same make bench), or imported now, untimed.
data_file() {
    local count=$1 file="$WORK/DATA-$1.DAT"
    if [ ! -f "$file" ] || [ "$ORVIKS_BIN" -nt "$file" ]; then
        local records
        records=$(records_file "$count")
        remove_data_file "$file"
        echo "  importing $count records (not timed) ..." >&2
        "$ORVIKS_BIN" --import "$records" "$file" > /dev/null
    fi
    echo "$file"
}

# The median of the numbers given.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The largest of the numbers given.
largest() { printf '%s\n' "$@" | sort -g | tail -1; }

# 1000000 as 1,000,000.
grouped() {
    local digits=$1 out=""
    while (( ${#digits} > 3 )); do
        out=",${digits: -3}$out"
        digits=${digits:0:${#digits}-3}
    done
    echo "$digits$out"
}
