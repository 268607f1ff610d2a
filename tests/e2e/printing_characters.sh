# Printing accented text from the real program in a UTF-8 terminal: an
# activity typed with code page letters (Café Müller España £5) is stored,
# shown again, and printed in the daily report; PRN.TXT holds the text in
# UTF-8, and with PRN_CHARSET=cp437 the printer gets the code page bytes.
# Then the printer error says why the printer failed, beside its message on
# row 24: a printer file in a missing directory, a printer command that fails
# and one that does not exist.
set -u
source "$E2E_LIB"
e2e_setup printing_characters

# e2e_wait_highlight on the main menu after Add mode, whose bar may stand
# anywhere: Down until it is on the wanted option.
move_bar_to() {
    local wanted=$1 tries=0
    while [ "$(e2e_highlight)" != "$wanted" ]; do
        tries=$((tries + 1))
        [ $tries -gt 8 ] && e2e_fail "the bar never reached \"$wanted\" (it is on \"$(e2e_highlight)\")"
        e2e_send Down
        sleep 0.2
    done
}

# start_at_main_menu [VARIABLE=VALUE...]: the program on TEST.DAT with that
# environment, past the title screen.
start_at_main_menu() {
    e2e_start 80 25 env "$@" "$ORVIKS_BIN" TEST.DAT
    e2e_wait_for "Any key to continue"
    e2e_send Enter
    e2e_wait_for " Main Menu"
}

# print_todays_report: from the main menu, the daily report of the date offered.
print_todays_report() {
    move_bar_to "Reports"
    e2e_send Enter
    e2e_wait_for " Report Menu"
    e2e_wait_highlight "Daily Activity Report"
    e2e_send Enter
    e2e_wait_for " Enter report date - "
    e2e_send Enter Enter Enter
}

# quit: from the report menu, back to the main menu and Quit.
quit() {
    e2e_wait_for " Report Menu"
    e2e_wait_gone " Printing report - Please wait "
    e2e_send Escape
    e2e_wait_for " Main Menu"
    move_bar_to "Quit"
    e2e_send Enter
    e2e_expect_equal "exit status" 0 "$(e2e_wait_exit)"
    e2e_kill_session
}

cd "$E2E_DIR"

# --- Typed, stored, shown again, printed in UTF-8 ----------------------------
start_at_main_menu PRN=
e2e_send Up Up Enter
e2e_wait_for " Add Mode "
e2e_type "Café"; e2e_send Enter
e2e_type "Müller"; e2e_send Enter
e2e_type "España"; e2e_send Enter
e2e_type "Café Müller España £5"; e2e_send Enter
e2e_type "Straße"; e2e_send Enter
e2e_send Enter       # priority
e2e_type "D"         # daily: every weekday, week of the month and month
e2e_send Enter
e2e_type "XXXXXXX"; e2e_type "XXXXX"; e2e_type "XXXXXXXXXXXX"
e2e_send F10
e2e_wait_gone "Café"
e2e_send Escape
e2e_wait_for " Main Menu"
move_bar_to "Display/Change/Delete Activity"
e2e_send Enter
e2e_wait_for " Display Mode "
e2e_wait_for "Activity-Café"
e2e_wait_for "Assigned To-Müller"
e2e_wait_for "Café Müller España £5"
e2e_send Escape
e2e_wait_for " Main Menu"
print_todays_report
quit

[ -f PRN.TXT ] || e2e_fail "nothing was printed to PRN.TXT"
iconv -f UTF-8 -t UTF-8 PRN.TXT >/dev/null 2>&1 || e2e_fail "PRN.TXT is not UTF-8: $(od -c PRN.TXT | head)"
for text in "Activities for Müller" "España     Café" "Café Müller España £5" "Straße"; do
    grep -qF -- "$text" PRN.TXT || e2e_fail "PRN.TXT lacks \"$text\": $(cat PRN.TXT)"
done

# --- PRN_CHARSET=cp437: the code page bytes ------------------------------------
start_at_main_menu PRN=CP437.TXT PRN_CHARSET=cp437
print_todays_report
quit
hex() { od -An -tx1 -v | tr -d ' \n'; }
printed=$(hex <CP437.TXT)
for bytes in 'Activities for M\201ller' 'Espa\244a     Caf\202' 'Caf\202 M\201ller Espa\244a \2345' 'Stra\341e'; do
    case "$printed" in
        *"$(printf "$bytes" | hex)"*) ;;
        *) e2e_fail "CP437.TXT lacks the bytes of \"$bytes\": $(od -c CP437.TXT | head -20)" ;;
    esac
done
# Nothing else differs: the code page printout read as UTF-8 is the first one.
e2e_expect_equal "the code page printout in UTF-8" "$(hex <PRN.TXT)" \
    "$(iconv -f CP437 -t UTF-8 CP437.TXT | hex)"

# --- The printer error says why ----------------------------------------------
printer_error_reason() {
    local prn=$1 reason=$2
    start_at_main_menu "PRN=$prn"
    print_todays_report
    e2e_wait_for " Printer error - Press return           $reason"
    e2e_send Enter
    e2e_wait_gone " Printer error - Press return "
    quit
}
printer_error_reason "no/PRN.TXT" "no/PRN.TXT: No such file or directory"
printer_error_reason "|cat > /dev/null; exit 1" "the command exited with status 1"
printer_error_reason "|no-such-lp -d office" "no-such-lp: not found"
[ ! -e no ] || e2e_fail "the missing directory was made"

echo "printing characters: passed"
