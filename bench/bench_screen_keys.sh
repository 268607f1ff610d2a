#!/usr/bin/env bash
# The screen program on a pseudo-terminal over 100,000 and 1,000,000
# activities: the time per key of the paths that slow down as the file grows
# (time_screen_keys.cpp says what is timed and how), the program and its key
# timer pinned to BENCH_CPUS. The list is walked to page 920 at 1,000,000 and
# to the same share of its length at other sizes, then 20 pages back (fewer
# on a short list).
#
# BENCH_SCREEN_SIZES replaces the sizes; BENCH_BOX_RUNS (5) and
# BENCH_REPORT_RUNS (3) set the runs of the value boxes and the report. A data
# file left by the import benchmark of the same make bench is used again. See
# bench_lib.bash for ORVIKS_BIN, BENCH_TOOLS, BENCH_WORK and BENCH_CPUS.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/bench_lib.bash"

SIZES=${BENCH_SCREEN_SIZES:-"100000 1000000"}
status=0
for count in $SIZES; do
    data=$(data_file "$count")
    deep_page=$(( count * 920 / 1000000 ))
    (( deep_page >= 2 )) || deep_page=2
    back_pages=$(( deep_page > 20 ? 20 : deep_page - 1 ))
    echo "  screen program over $(grouped "$count") activities ..." >&2
    taskset -c "$BENCH_CPUS" "$BENCH_TOOLS/time_screen_keys" --program "$ORVIKS_BIN" --data-file "$data" \
        --deep-page "$deep_page" --back-pages "$back_pages" --display-visits 10 \
        --box-runs "${BENCH_BOX_RUNS:-5}" --report-runs "${BENCH_REPORT_RUNS:-3}" \
        --title "$(grouped "$count") activities, CPUs $BENCH_CPUS" || status=1
done
exit $status
