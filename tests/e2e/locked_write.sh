#!/usr/bin/env bash
# A change stored while another program holds the data file's write lock past
# the busy wait (as a large import does): the program shows the write error
# instead of ending, keeps the typed change, and F10 stores it once the lock
# is gone.
set -euo pipefail
source "$E2E_LIB"
e2e_setup locked_write

# One activity, due every day.
e2e_daily_record 10000000 Alpha Anna Home >"$E2E_DIR/RECORDS.BIN"
(cd "$E2E_DIR" && "$ORVIKS_BIN" --import RECORDS.BIN TEST.DAT >/dev/null) || e2e_fail "--import failed"

e2e_start 80 25 "$ORVIKS_BIN" TEST.DAT
e2e_wait_for "Any key to continue"
e2e_send Enter
e2e_wait_for " Main Menu"
e2e_send Up Enter
e2e_wait_for "Activity-Alpha"
e2e_send F4
e2e_wait_for " Change Mode "
e2e_send Enter Enter
e2e_type "Lake"
e2e_wait_for "Location-Lake"

# Another program takes the write lock and holds it until told to let go.
python3 - "$E2E_DIR" <<'EOF' &
import os, sqlite3, sys, time
directory = sys.argv[1]
connection = sqlite3.connect(os.path.join(directory, "TEST.DAT"), isolation_level=None)
connection.execute("BEGIN IMMEDIATE")
open(os.path.join(directory, "locked"), "w").close()
while not os.path.exists(os.path.join(directory, "release")):
    time.sleep(0.05)
connection.execute("ROLLBACK")
connection.close()
EOF
holder=$!
e2e_wait_file locked

# F10 waits out the busy timeout, then shows the write error; the form keeps
# the typed location.
e2e_send F10
e2e_wait_for " Write Error on disk - Press return " 20
e2e_wait_for "Location-Lake"
[ -e "$E2E_DIR/status" ] && e2e_fail "the program ended on the write error"

# The lock goes; F10 tries the write again and the change is stored.
: >"$E2E_DIR/release"
wait "$holder" || e2e_fail "the program holding the lock failed"
e2e_send F10
e2e_wait_for " Display Mode "
e2e_wait_for "Location-Lake"
e2e_send Escape
e2e_wait_for " Main Menu"
e2e_send Down Down Down Enter
status=$(e2e_wait_exit)
e2e_expect_equal "exit status" 0 "$status"

(cd "$E2E_DIR" && "$ORVIKS_BIN" --export out.rec TEST.DAT >/dev/null) || e2e_fail "--export failed"
e2e_expect_equal "location" "Lake      " "$(dd if="$E2E_DIR/out.rec" bs=1 skip=28 count=10 2>/dev/null)"
