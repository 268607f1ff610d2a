#!/usr/bin/env bash
# The commands without a screen at growing sizes: --import into a new data
# file, --daily-report 03/14/89 and --export of that file, at 100,000 and
# 1,000,000 activities (and 10,000,000 with BENCH_HUGE=1). For each: the
# median wall time, the time per record, the median CPU time and bytes
# written, and the largest peak resident size of the command, each command
# pinned to BENCH_CPUS; then how the time per record grows per tenfold step,
# and the targets.
#
# BENCH_RUNS runs of the report and the export (5), BENCH_IMPORT_RUNS of the
# import (3), BENCH_HUGE_RUNS of each at 10,000,000 (1); BENCH_SIZES replaces
# the sizes. Writing the record files is not timed. See bench_lib.bash for
# ORVIKS_BIN, BENCH_TOOLS, BENCH_WORK and BENCH_CPUS.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/bench_lib.bash"

SIZES=${BENCH_SIZES:-"100000 1000000"}
if [ "${BENCH_HUGE:-0}" = 1 ]; then SIZES="$SIZES 10000000"; fi
RUNS=${BENCH_RUNS:-5}
IMPORT_RUNS=${BENCH_IMPORT_RUNS:-3}
HUGE_RUNS=${BENCH_HUGE_RUNS:-1}
REPORT_DATE=03/14/89
COMMANDS="import report export"
declare -A OPTION=([import]=--import [report]=--daily-report [export]=--export)
export PRN="$WORK/printout.txt"

declare -A wall cpu peak written runs_of
declare -A printout_note

# Keeps the figures of the runs of one command at one size.
keep() {
    local key=$1; shift
    local walls=() cpus=() peaks=() writes=() line w u s k o status
    for line in "$@"; do
        read -r w u s k o status <<< "$line"
        walls+=("$w") cpus+=("$(awk -v u="$u" -v s="$s" 'BEGIN { print u + s }')") peaks+=("$k") writes+=("$o")
    done
    wall[$key]=$(median "${walls[@]}")
    cpu[$key]=$(median "${cpus[@]}")
    peak[$key]=$(largest "${peaks[@]}")
    written[$key]=$(median "${writes[@]}")
    runs_of[$key]=$#
}

# One measured run; stops the benchmark when the command failed.
run_checked() {
    local line status
    line=$(measured "$@")
    status=${line##* }
    if [ "$status" != 0 ]; then echo "  failed (status $status): $*" >&2; exit 1; fi
    echo "$line"
}

bench_size() {
    local count=$1 runs=$RUNS import_runs=$IMPORT_RUNS
    if (( count >= 10000000 )); then runs=$HUGE_RUNS import_runs=$HUGE_RUNS; fi
    local records data="$WORK/DATA-$count.DAT" printout=$PRN
    records=$(records_file "$count")
    echo "  $(grouped "$count") activities: imports $import_runs, reports and exports $runs ..." >&2

    local lines=()
    for _ in $(seq "$import_runs"); do
        remove_data_file "$data"
        lines+=("$(run_checked "$ORVIKS_BIN" --import "$records" "$data")")
    done
    keep "import $count" "${lines[@]}"

    # The runs of the export and the report alternate, so that both see the
    # same load of the machine.
    local exports=() reports=()
    for _ in $(seq "$runs"); do
        exports+=("$(run_checked "$ORVIKS_BIN" --export "$WORK/exported.bin" "$data")")
        rm -f "$WORK/exported.bin" "$printout"
        reports+=("$(run_checked "$ORVIKS_BIN" --daily-report "$REPORT_DATE" "$data")")
    done
    keep "export $count" "${exports[@]}"
    keep "report $count" "${reports[@]}"
    printout_note[$count]="$(tr -cd '\n' < "$printout" | wc -c) lines, $(tr -cd '\f' < "$printout" | wc -c) pages, $(awk -v b="$(stat -c %s "$printout")" 'BEGIN { printf "%.1f MB", b / 1048576 }')"
    rm -f "$printout"
}

for count in $SIZES; do bench_size "$count"; done

per_record_us() { awk -v w="${wall[$1 $2]}" -v n="$2" 'BEGIN { printf "%.3f", w * 1e6 / n }'; }
megabytes() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
seconds() { awk -v s="$1" 'BEGIN { printf "%.3f", s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "import, daily report $REPORT_DATE and export, each pinned to CPUs $BENCH_CPUS"
echo "  wall, cpu and written (to the file system, as the kernel counts it): medians; peak resident: largest"
printf '  %12s  %-15s %5s %10s %12s %9s %9s %11s\n' activities command runs "wall s" "us/record" "cpu s" "peak MB" "written MB"
for count in $SIZES; do
    for command in $COMMANDS; do
        printf '  %12s  %-15s %5s %10.3f %12.3f %9.2f %9.1f %11.1f\n' "$(grouped "$count")" "${OPTION[$command]}" \
            "${runs_of[$command $count]}" "${wall[$command $count]}" "$(per_record_us "$command" "$count")" \
            "${cpu[$command $count]}" "$(megabytes "${peak[$command $count]}")" "$(megabytes "${written[$command $count]}")"
    done
    printf '  %12s  report printout: %s\n' "" "${printout_note[$count]}"
done

missed=()
check() { awk "BEGIN { exit !($2) }" || missed+=("$1"); }

echo "  time per record against the size ten times smaller (target at most 1.3):"
previous=""
for count in $SIZES; do
    if [ -n "$previous" ] && (( count == previous * 10 )); then
        line=$(printf '    %12s:' "$(grouped "$count")")
        for command in $COMMANDS; do
            growth=$(ratio "$(per_record_us "$command" "$count")" "$(per_record_us "$command" "$previous")")
            line+=$(printf '  %s %sx' "$command" "$growth")
            check "$command time per record grows ${growth}x to $(grouped "$count")" "$growth <= 1.3"
        done
        echo "$line"
    fi
    previous=$count
done

line="  report / export wall time:"
for count in $SIZES; do line+=" $(grouped "$count"): $(ratio "${wall[report $count]}" "${wall[export $count]}")"; done
echo "$line"

# The targets: import time and memory, report memory and time against the
# export, and the earlier limits at 100,000.
for count in $SIZES; do
    case $count in
        100000) limit=0.5 ;; 1000000) limit=5 ;; 10000000) limit=90 ;; *) limit="" ;;
    esac
    [ -n "$limit" ] && check "import of $(grouped "$count") in $(seconds "${wall[import $count]}") s (target under $limit s)" "${wall[import $count]} < $limit"
    check "import of $(grouped "$count") peaks at $(megabytes "${peak[import $count]}") MB (target under 512 MB)" "${peak[import $count]} < 512 * 1024"
    case $count in
        100000)
            check "report of 100,000 takes $(ratio "${wall[report $count]}" "${wall[export $count]}") times the export (target at most 2)" "${wall[report $count]} <= 2 * ${wall[export $count]}"
            check "report of 100,000 peaks at $(megabytes "${peak[report $count]}") MB (target at most 128 MB)" "${peak[report $count]} <= 128 * 1024" ;;
        1000000)
            check "report of 1,000,000 takes $(ratio "${wall[report $count]}" "${wall[export $count]}") times the export (target at most 1.0)" "${wall[report $count]} <= ${wall[export $count]}"
            check "report of 1,000,000 peaks at $(megabytes "${peak[report $count]}") MB (target under 64 MB)" "${peak[report $count]} < 64 * 1024" ;;
        10000000)
            check "report of 10,000,000 in $(seconds "${wall[report $count]}") s (target under 20 s)" "${wall[report $count]} < 20" ;;
    esac
done
if (( ${#missed[@]} == 0 )); then
    echo "  every target that applies to these sizes met"
    exit 0
fi
echo "  targets missed:"
printf '    %s\n' "${missed[@]}"
exit 1
