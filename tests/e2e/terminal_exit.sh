# How the full-screen program leaves and refuses terminals: on terminals
# without an alternate screen (linux, vt100) Quit leaves the screen clear with
# the shell's prompt at the bottom left, also after Ctrl+C from the notice of
# a terminal too small, which says the size it has now and how to leave; a
# terminal without cursor addressing (dumb) is refused with the message an
# unset TERM gets.
set -u
source "$E2E_LIB"
e2e_setup terminal_exit

start_program() {
    rm -f "$E2E_DIR/TEST.DAT"
    e2e_start 80 25 "$ORVIKS_BIN" TEST.DAT
    e2e_wait_for "Any key to continue"
    e2e_send Space
    e2e_wait_for " Main Menu"
}

# The screen after the exit: every row blank but the last, which holds the
# shell's prompt; nothing of the frame is left.
expect_clean_screen() {
    e2e_wait_row 25 'e2e$'
    local row
    for row in $(seq 1 24); do
        [ -z "$(e2e_row "$row" | tr -d ' ')" ] ||
            e2e_fail "row $row is not blank after the exit under TERM=$E2E_TERM"
    done
}

for E2E_TERM in linux vt100; do
    start_program
    e2e_expect_equal "alternate screen under TERM=$E2E_TERM" 0 "$(e2e_alternate_screen)"
    e2e_send Down Down Enter  # Quit: option 5, the menu starting on option 3
    e2e_expect_equal "exit status after Quit under TERM=$E2E_TERM" 0 "$(e2e_wait_exit)"
    expect_clean_screen
    e2e_expect_terminal_restored
    e2e_kill_session

    # Too small: the notice with the size of the moment, broken at blanks
    # when the window is narrower than the notice; Ctrl+C leaves from it.
    start_program
    e2e_resize 80 24
    e2e_wait_row 1 "80x24 is too small: ORVIKS needs 80x25. Resize, or press Ctrl+C to quit"
    e2e_resize 45 20
    e2e_wait_row 1 "45x20 is too small: ORVIKS needs 80x25."
    e2e_wait_row 2 "Resize, or press Ctrl+C to quit"
    e2e_resize 80 25
    e2e_wait_for " Main Menu"
    e2e_wait_gone "is too small"
    e2e_resize 75 25
    e2e_wait_row 1 "75x25 is too small: ORVIKS needs 80x25. Resize, or press Ctrl+C to quit"
    e2e_send C-c
    e2e_expect_equal "exit status after Ctrl+C under TERM=$E2E_TERM" 130 "$(e2e_wait_exit)"
    expect_clean_screen
    e2e_kill_session
done

# TERM=dumb has no cursor addressing: refused as an unset TERM is, before
# the data file is created.
E2E_TERM=dumb
rm -f "$E2E_DIR/TEST.DAT"
e2e_start 80 25 "$ORVIKS_BIN" TEST.DAT
e2e_expect_equal "exit status under TERM=dumb" 1 "$(e2e_wait_exit)"
e2e_wait_for "orviks: the terminal type is unknown or unusable (TERM=dumb)"
[ ! -e "$E2E_DIR/TEST.DAT" ] || e2e_fail "the refused start under TERM=dumb created TEST.DAT"
e2e_kill_session

echo "terminal exit: passed"
