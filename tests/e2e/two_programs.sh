#!/usr/bin/env bash
# Two screen programs on one data file, each in its own terminal: what one
# changes or deletes while the other shows the same activity is caught when
# the other stores or deletes it, and the message is seen on row 24.
set -euo pipefail
source "$E2E_LIB"
e2e_setup two_programs

{
    e2e_daily_record 10000000 Alpha Anna Home
    e2e_daily_record 11000000 Bravo Anna Home
} >"$E2E_DIR/RECORDS.BIN"
(cd "$E2E_DIR" && "$ORVIKS_BIN" --import RECORDS.BIN TEST.DAT >/dev/null) || e2e_fail "--import failed"

# Program one in the test's session, program two in a session of its own on
# the same tmux server; `in_two` runs a helper against program two's screen.
e2e_start 80 25 "$ORVIKS_BIN" TEST.DAT
e2e_start_second "$ORVIKS_BIN" TEST.DAT

# Both go to Display mode (option 2; the main menu starts on option 3) and show Alpha.
for program in "" in_two; do
    $program e2e_wait_for "Any key to continue"
    $program e2e_send Enter
    $program e2e_wait_for " Main Menu"
    $program e2e_send Up Enter
    $program e2e_wait_for "Activity-Alpha"
    $program e2e_wait_for " Display Mode "
done

# Two changes the location and stores it.
in_two e2e_send F4
in_two e2e_wait_for " Change Mode "
in_two e2e_send Enter Enter
in_two e2e_type "Lake"
in_two e2e_send F10
in_two e2e_wait_for " Display Mode "
in_two e2e_wait_for "Location-Lake"

# One changes the assignee of the Alpha it read: told, its form kept.
e2e_send F4
e2e_wait_for " Change Mode "
e2e_send Enter
e2e_type "Cleo"
e2e_send F10
e2e_wait_for " Changed elsewhere - F10 stores yours, Esc shows theirs "
e2e_wait_for "Assigned To-Cleo"
e2e_wait_for "Location-Home"
# Esc shows theirs.
e2e_send Escape
e2e_wait_for " Display Mode "
e2e_wait_for "Location-Lake"
e2e_wait_for "Assigned To-Anna"

# Two deletes Alpha; one then tries to delete it too.
in_two e2e_send F3
in_two e2e_wait_for " Delete Mode "
in_two e2e_send F10
in_two e2e_wait_for "Activity-Bravo"
e2e_send F3
e2e_wait_for " Delete Mode "
e2e_send F10
e2e_wait_for " Already deleted elsewhere "
e2e_wait_for "Activity-Bravo"

# Both quit (Quit is option 5; the menu remembers option 2).
for program in "" in_two; do
    $program e2e_send Escape
    $program e2e_wait_for " Main Menu"
    $program e2e_send Down Down Down Enter
done
status=$(e2e_wait_exit)
e2e_expect_equal "exit status" 0 "$status"

# Bravo alone is stored.
(cd "$E2E_DIR" && "$ORVIKS_BIN" --export out.rec TEST.DAT >/dev/null) || e2e_fail "--export failed"
e2e_expect_equal "exported size" 178 "$(stat -c %s "$E2E_DIR/out.rec")"
e2e_expect_equal "activity name" "Bravo     " "$(dd if="$E2E_DIR/out.rec" bs=1 skip=8 count=10 2>/dev/null)"
