#!/usr/bin/env bash
# Two screen programs on one schedule on PostgreSQL, each in its own terminal:
# what one adds the other sees at its next F1; one changes the activity the
# other shows, and the other's F10 meets the conflict message, then stores
# its own with F10. A screen program whose server is down says so and ends
# with status 1 before it takes the terminal. The server is the tests' own
# (the ctest fixture's, whose socket directory ORVIKS_TEST_SERVER names).
set -euo pipefail
source "$E2E_LIB"
e2e_setup two_programs_postgres

socket=$(cat "${ORVIKS_TEST_SERVER:?the test server}" 2>/dev/null) || e2e_fail "no test server"
[ -n "$socket" ] || e2e_fail "no test server"
bindir=$(pg_config --bindir)
database="e2e_$$_$RANDOM"
"$bindir/createdb" -h "$socket" "$database" || e2e_fail "createdb failed"
trap '"$bindir/dropdb" -h "$socket" --force "$database" 2>/dev/null || true; e2e_cleanup' EXIT
SCHEDULE="postgresql:///$database?host=$socket"

# Keys just after midnight: an activity added now comes after both.
{
    e2e_daily_record 00000001 Alpha Anna Home
    e2e_daily_record 00000002 Bravo Anna Home
} >"$E2E_DIR/RECORDS.BIN"
"$ORVIKS_BIN" --import "$E2E_DIR/RECORDS.BIN" "$SCHEDULE" >/dev/null || e2e_fail "--import failed"

e2e_start 80 25 "$ORVIKS_BIN" "$SCHEDULE"
e2e_start_second "$ORVIKS_BIN" "$SCHEDULE"

# Both go to Display mode (option 2; the main menu starts on option 3) and show Alpha.
for program in "" in_two; do
    $program e2e_wait_for "Any key to continue"
    $program e2e_send Enter
    $program e2e_wait_for " Main Menu"
    $program e2e_wait_for "File Name:postgresql:///$database"
    $program e2e_send Up Enter
    $program e2e_wait_for "Activity-Alpha"
    $program e2e_wait_for " Display Mode "
done
e2e_send F1
e2e_wait_for "Activity-Bravo"

# Two leaves Display mode and adds Charlie (Add is option 1; the menu remembers 2).
in_two e2e_send Escape
in_two e2e_wait_for " Main Menu"
in_two e2e_send Up Enter
in_two e2e_wait_for " Add Mode "
in_two e2e_type "Charlie"; in_two e2e_send Enter
in_two e2e_type "Cleo"; in_two e2e_send Enter
in_two e2e_type "Yard"; in_two e2e_send Enter
in_two e2e_type "Added by two"; in_two e2e_send Enter
in_two e2e_wait_for "Added by two"
in_two e2e_send F10
in_two e2e_wait_gone "Added by two"
in_two e2e_send Escape
in_two e2e_wait_for " Main Menu"

# One sees it at its next F1.
e2e_send F1
e2e_wait_for "Activity-Charlie"
e2e_wait_for "Location-Yard"

# Two shows Charlie too and changes its location.
in_two e2e_send Down Enter
in_two e2e_wait_for "Activity-Alpha"
in_two e2e_send F1
in_two e2e_wait_for "Activity-Bravo"
in_two e2e_send F1
in_two e2e_wait_for "Activity-Charlie"
in_two e2e_send F4
in_two e2e_wait_for " Change Mode "
in_two e2e_send Enter Enter
in_two e2e_type "Lake"
in_two e2e_send F10
in_two e2e_wait_for " Display Mode "
in_two e2e_wait_for "Location-Lake"

# One changes the assignee of the Charlie it read: told, its form kept.
e2e_send F4
e2e_wait_for " Change Mode "
e2e_send Enter
e2e_type "Dora"
e2e_send F10
e2e_wait_for " Changed elsewhere - F10 stores yours, Esc shows theirs "
e2e_wait_for "Assigned To-Dora"
e2e_wait_for "Location-Yard"
# F10 stores its own over theirs.
e2e_send F10
e2e_wait_for " Display Mode "
e2e_wait_for "Assigned To-Dora"

# Both quit (Quit is option 5; the menus remember option 2).
for program in "" in_two; do
    $program e2e_send Escape
    $program e2e_wait_for " Main Menu"
    $program e2e_send Down Down Down Enter
done
status=$(e2e_wait_exit)
e2e_expect_equal "exit status" 0 "$status"

# Three activities; Charlie as one stored it.
"$ORVIKS_BIN" --export "$E2E_DIR/out.rec" "$SCHEDULE" >/dev/null || e2e_fail "--export failed"
e2e_expect_equal "exported size" 534 "$(stat -c %s "$E2E_DIR/out.rec")"
field() { dd if="$E2E_DIR/out.rec" bs=1 skip="$1" count="$2" 2>/dev/null; }
e2e_expect_equal "third activity" "Charlie   " "$(field $((356 + 8)) 10)"
e2e_expect_equal "its assignee" "Dora      " "$(field $((356 + 18)) 10)"
e2e_expect_equal "its location" "Yard      " "$(field $((356 + 28)) 10)"

# A server that is down: the message, status 1, and the title screen never shown.
down="postgresql:///$database?host=$E2E_DIR/no-server"
mkdir -p "$E2E_DIR/no-server"
e2e_tmux new-session -d -s down -x 80 -y 25 \
    "cd $(printf %q "$E2E_DIR") && TERM=tmux-256color $(printf %q "$ORVIKS_BIN") $(printf %q "$down"); echo \$? > down.status; sleep 60"
e2e_wait_file down.status
e2e_expect_equal "exit status with the server down" 1 "$(cat "$E2E_DIR/down.status")"
in_down() {
    local E2E_SESSION=down
    "$@"
}
# (the message may run over two rows: -J joins them)
in_down e2e_screen -J | grep -qF "cannot connect to the server" || e2e_fail "no message of the server down"
if in_down e2e_screen | grep -qF "Any key to continue"; then e2e_fail "the title screen was shown"; fi
