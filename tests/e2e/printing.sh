#!/usr/bin/env bash
# Printing from the real program in a terminal: a daily report blocked in a
# printer command that never reads ends on SIGTERM with status 143, the
# terminal restored and the command ended; the calendar is refused as a
# printer error when PRN names the open data file's write-ahead log, which is
# left as it was.
set -euo pipefail
source "$E2E_LIB"
e2e_setup printing

# count activities due every day, one 178-byte record each, with a two-line
# description: far more printout than a pipe holds.
records() {
    python3 - "$1" <<'EOF'
import sys
def text(value, width):
    return value.ljust(width)[:width]
out = sys.stdout.buffer
for n in range(int(sys.argv[1])):
    description = text("Task number %d of the day" % n, 40) + text("and its second line", 40)
    data = (text("%08d" % n, 8) + text("Work%02d" % (n % 50), 10) + text("Person%d" % (n % 4), 10)
            + text("Office", 10) + "05" + description + " " * 5 + "0030" + "M" + "0930AM" + "D" + "00"
            + "X" * 7 + "X" * 5 + "X" * 12 + "00" + "001250").encode("ascii") + bytes(7)
    assert len(data) == 178
    out.write(data)
EOF
}

cd "$E2E_DIR"
records 800 >RECORDS.BIN
"$ORVIKS_BIN" --import RECORDS.BIN TEST.DAT >import.out || e2e_fail "the import failed: $(cat import.out)"

# Title screen, then the report menu (Reports is the option after Inquiries).
open_report_menu() {
    e2e_wait_for "Any key to continue"
    e2e_send Enter
    e2e_wait_for " Main Menu"
    e2e_wait_highlight "Inquiries"
    e2e_send Down
    e2e_wait_highlight "Reports"
    e2e_send Enter
    e2e_wait_for " Report Menu"
}

# --- SIGTERM while the print is blocked -----------------------------------------
e2e_start 80 25 env "PRN=|echo \$\$ > command.pid; exec sleep 100" "$ORVIKS_BIN" TEST.DAT
open_report_menu
e2e_wait_highlight "Daily Activity Report"
e2e_send Enter
e2e_wait_for " Enter report date - "
e2e_send Enter Enter Enter  # today's date, as offered
e2e_wait_for " Printing report - Please wait "
e2e_wait_file command.pid
command_pid=$(cat command.pid)
# The pipe is full once the command has held it for a moment: the write blocks.
sleep 0.5
kill -0 "$command_pid" 2>/dev/null || e2e_fail "the printer command ended by itself"
[ -e status ] && e2e_fail "the program ended before the signal"
kill -TERM "$(e2e_pid)"
e2e_expect_equal "exit status after SIGTERM during the print" 143 "$(e2e_wait_exit)"
e2e_expect_terminal_restored
! kill -0 "$command_pid" 2>/dev/null || e2e_fail "the printer command $command_pid still runs"
e2e_kill_session

# --- The calendar into the data file's write-ahead log ----------------------------
e2e_start 80 25 env "PRN=TEST.DAT-wal" "$ORVIKS_BIN" TEST.DAT
open_report_menu
[ -e TEST.DAT-wal ] || e2e_fail "the open data file has no write-ahead log"
log_before=$(cksum <TEST.DAT-wal)
e2e_send Down
e2e_wait_highlight "Print Calendar"
e2e_send Enter
e2e_wait_for " Enter report month + year - "
e2e_send Enter Enter
e2e_wait_for " Printer error - Press return "
e2e_expect_equal "the write-ahead log" "$log_before" "$(cksum <TEST.DAT-wal)"
e2e_send Enter
e2e_wait_gone " Printer error - Press return "
e2e_send C-c
e2e_expect_equal "exit status after Ctrl+C" 130 "$(e2e_wait_exit)"
e2e_expect_terminal_restored
e2e_kill_session

echo "printing: passed"
