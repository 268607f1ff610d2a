#!/usr/bin/env bash
# The inquiry by location on the real program in a terminal: a record file is
# imported, the value box offers the locations in key order, the list of one
# location pages forward with F1, the selected activity opens in Display mode,
# and Esc comes back to the same page with the same line selected.
set -euo pipefail
source "$E2E_LIB"
e2e_setup inquiry

# The record file, made in one run: each line on standard input is one
# 178-byte record: key, activity, assignee, location, description, and the
# days of the week (Sunday to Saturday) as 'X' or blank, separated by '|'.
records="$E2E_DIR/RECORDS.BIN"
make_records() {
    python3 -c '
import sys
def text(value, width):
    return value.ljust(width)[:width]
out = sys.stdout.buffer
for line in sys.stdin.read().splitlines():
    key, name, assigned, location, description, weekdays = line.split("|")
    data = (text(key, 8) + text(name, 10) + text(assigned, 10) + text(location, 10) + "05"
            + text(description, 80) + " " * 5 + "0130" + "M" + "0930AM" + "W" + "00"
            + text(weekdays, 7) + " " * 5 + " " * 12 + "00" + "001250").encode("ascii") + bytes(7)
    assert len(data) == 178
    out.write(data)
'
}
{
    echo "08000000|Water|Otto|Garden|Water the roses|X      "
    for n in $(seq 1 20); do
        printf '09%06d|Report%02d|Anna|Office|Office task %02d| X X X \n' "$n" "$n" "$n"
    done
    echo "07000000|Cook|Zoe|Kitchen|Bake the bread|      X"
    echo "08000001|Mow|Otto|Garden|Mow the lawn| X     "
} | make_records >"$records"

# The list line of an Office activity: activity, assignee, description,
# frequency W, day 00, Monday, Wednesday and Friday, no weeks or months, priority 05.
office_line() {
    printf '%-10s %-10s %-18s W 00  m w f  %5s %12s 05   ' "$(printf 'Report%02d' "$1")" Anna \
        "$(printf 'Office task %02d' "$1")" "" ""
}
trimmed() { sed 's/ *$//' <<<"$1"; }
# screen_text ROW COLUMN LENGTH: characters of the screen, columns from 1.
screen_text() {
    e2e_row "$1" | perl -CS -ne "print substr(\$_, $2 - 1, $3)"
}

cd "$E2E_DIR"
"$ORVIKS_BIN" --import "$records" TEST.DAT >import.out || e2e_fail "the import failed: $(cat import.out)"

e2e_start 80 25 "$ORVIKS_BIN" TEST.DAT
e2e_wait_for "Any key to continue"
e2e_send Enter
e2e_wait_for " Main Menu"
e2e_wait_highlight "Inquiries"
e2e_send Enter
e2e_wait_for " Inquiry Menu"
e2e_send Down Down
e2e_wait_highlight "Locations"
e2e_send Enter

# The value box: the three locations in key order, the first highlighted.
e2e_wait_for " NO Previous"
e2e_wait_highlight "Garden"
screen=$(e2e_screen)
for value in " NO More" " NO Previous" " Inquiry Menu" "Garden" "Kitchen" "Office"; do
    grep -qF -- "$value" <<<"$screen" || e2e_fail "the value box has no \"$value\""
done
e2e_expect_equal "the values in key order" "Garden |Kitchen|Office " \
    "$(screen_text 10 53 7)|$(screen_text 11 53 7)|$(screen_text 12 53 7)"
e2e_send Down Down
e2e_wait_highlight "Office"
e2e_send Enter

# Page 1 of the list: 18 lines, the first selected.
e2e_wait_for "Location Name - Office"
e2e_wait_for "F1-More  F2-Previous"
e2e_expect_equal "column headings" \
    "│Activity   Assigned   Description        D Dt smtwtfs 1234L jfmamjjasond Pri  │" \
    "$(e2e_row 4)"
e2e_expect_equal "line 1" "│$(office_line 1)│" "$(e2e_row 5)"
e2e_expect_equal "line 18" "Report18" "$(screen_text 22 2 8)"
e2e_wait_highlight "$(trimmed "$(office_line 1)")"

# Page 2 holds the last two; the second line opens in Display mode.
e2e_send F1
e2e_wait_for "Report20"
e2e_expect_equal "page 2 line 1" "Report19" "$(screen_text 5 2 8)"
e2e_send Down
e2e_wait_highlight "$(trimmed "$(office_line 20)")"
e2e_send Enter
e2e_wait_for " Display Mode "
e2e_wait_for "Office task 20"
e2e_send Escape

# Back on page 2 with line 2 selected.
e2e_wait_for "Location Name - Office"
e2e_wait_highlight "$(trimmed "$(office_line 20)")"
e2e_expect_equal "page 2 line 1 again" "Report19" "$(screen_text 5 2 8)"

# Out through the value box, the inquiry menu and the main menu.
e2e_send Escape
e2e_wait_for " NO Previous"
e2e_wait_highlight "Office"
e2e_send Escape
e2e_wait_for " Inquiry Menu"
e2e_send Escape
e2e_wait_for " Main Menu"
e2e_send Down Down
e2e_wait_highlight "Quit"
e2e_send Enter
e2e_expect_equal "exit status" 0 "$(e2e_wait_exit)"
