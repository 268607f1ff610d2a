# The maintenance modes of the real program in a terminal: two activities are
# added (one with F10, one with F9), paged to in Display mode, one is changed
# and the other deleted; --export then shows what is stored.
set -u
source "$E2E_LIB"
e2e_setup form_modes

e2e_start 80 25 "$ORVIKS_BIN" TEST.DAT
e2e_wait_for "Any key to continue"
e2e_send Enter
e2e_wait_for " Main Menu"

# Add Activity is option 1; the menu starts on option 3.
e2e_send Up Up Enter
e2e_wait_for " Add Mode "

# The first activity, stored with F10: the form starts again empty.
e2e_type "Walk"; e2e_send Enter
e2e_type "Anna"; e2e_send Enter
e2e_type "Park"; e2e_send Enter
e2e_type "Around the lake"; e2e_send Enter
e2e_wait_for "Around the lake"
e2e_send F10
e2e_wait_gone "Around the lake"

# The second, stored with F9: the values stay and the message stands over the
# mode name, the key help kept.
e2e_type "Swim"; e2e_send Enter
e2e_type "Bob"; e2e_send Enter
e2e_type "Pool"; e2e_send Enter
e2e_type "Forty lengths"; e2e_send Enter
e2e_wait_for "Forty lengths"
e2e_send F9
e2e_wait_for " Record has been added F10-Enter  F9-Enter with keep  Esc-Exit"
e2e_wait_for "Forty lengths"
e2e_send Escape
e2e_wait_for " Main Menu"

# Display/Change/Delete is option 2; the menu remembers option 1.
e2e_send Down Enter
e2e_wait_for " Display Mode "
e2e_wait_for "Activity-Walk"
e2e_send F1
e2e_wait_for "Activity-Swim"

# Change the location of Swim and store it: it stays on the screen.
e2e_send F4
e2e_wait_for " Change Mode "
e2e_send Enter Enter
e2e_type "Lake"
e2e_send F10
e2e_wait_for " Display Mode "
e2e_wait_for "Location-Lake"

# Back to Walk and delete it: its follower Swim is shown.
e2e_send F2
e2e_wait_for "Activity-Walk"
e2e_send F3
e2e_wait_for " Delete Mode "
e2e_send F10
e2e_wait_for "Activity-Swim"
e2e_wait_for " Display Mode "
e2e_send Escape
e2e_wait_for " Main Menu"

# Quit is option 5; the menu remembers option 2.
e2e_send Down Down Down Enter
status=$(e2e_wait_exit)
e2e_expect_equal "exit status" 0 "$status"

# One activity is left: Swim, assigned to Bob, at the changed location.
(cd "$E2E_DIR" && "$ORVIKS_BIN" --export out.rec TEST.DAT >/dev/null) ||
    e2e_fail "--export failed"
size=$(stat -c %s "$E2E_DIR/out.rec")
e2e_expect_equal "exported size" 178 "$size"
field() { dd if="$E2E_DIR/out.rec" bs=1 skip="$1" count="$2" 2>/dev/null; }
e2e_expect_equal "activity name" "Swim      " "$(field 8 10)"
e2e_expect_equal "assigned to" "Bob       " "$(field 18 10)"
e2e_expect_equal "location" "Lake      " "$(field 28 10)"
e2e_expect_equal "description" "Forty lengths" "$(field 40 13)"
e2e_expect_equal "frequency and day of month" "D00" "$(field 136 3)"
key=$(field 0 8)
[[ "$key" =~ ^[0-9]{8}$ ]] || e2e_fail "record_key \"$key\" is not eight digits"
echo "ok"
