# The full-screen program on a real terminal (tmux, 80 x 25): the frame in
# box-drawing glyphs, the title screen, the main menu and its highlight moved
# with the arrows and Shift+Tab, Esc, the keypad Enter, the notice of a
# terminal too small and the redraw after it, Ctrl+Z and resume, and the
# terminal handed back after Ctrl+C, SIGTERM and SIGHUP with status 128 + N.
# The short run is repeated for each supported terminal type.
set -u
source "$E2E_LIB"
e2e_setup terminal_spine

frame_top="┌$(printf '─%.0s' $(seq 78))┐"
frame_rule="├$(printf '─%.0s' $(seq 78))┤"
frame_bottom="└$(printf '─%.0s' $(seq 78))┘"

# Starts the program on a fresh data file and waits for its title screen.
start_program() {
    rm -f "$E2E_DIR/TEST.DAT"
    e2e_start 80 25 "$ORVIKS_BIN" TEST.DAT
    e2e_wait_for "Any key to continue"
}

expect_frame() {
    e2e_wait_row 1 "$frame_top"
    e2e_wait_row 3 "$frame_rule"
    e2e_wait_row 23 "$frame_rule"
    e2e_wait_row 25 "$frame_bottom"
    # The side rows as they settle: a capture may come while the terminal is
    # still taking in the screen.
    local row deadline
    for row in 2 12 24; do
        deadline=$((SECONDS + E2E_TIMEOUT))
        until [[ "$(e2e_row $row)" == "│"*"│" ]]; do
            [ $SECONDS -ge $deadline ] && e2e_fail "row $row is not framed by │ in columns 1 and 80"
            sleep 0.05
        done
    done
}

expect_main_menu() {
    e2e_wait_for " Main Menu"
    e2e_wait_for "Display/Change/Delete Activity"
}

# --- The whole road on tmux-256color ------------------------------------------
E2E_TERM=tmux-256color
start_program
expect_frame
e2e_expect_equal "alternate screen while running" 1 "$(e2e_alternate_screen)"

e2e_send Space  # any key leaves the title screen
expect_main_menu
expect_frame
e2e_wait_highlight "Inquiries"  # the main menu starts on its third option
e2e_send Down
e2e_wait_highlight "Reports"
e2e_send Up
e2e_wait_highlight "Inquiries"
e2e_send BTab
e2e_wait_highlight "Display/Change/Delete Activity"
e2e_send C-@  # Ctrl+2 moves on, as Down does
e2e_wait_highlight "Inquiries"

# Enter opens the inquiry menu; Esc leaves it for the main menu again.
e2e_send Enter
e2e_wait_for " Inquiry Menu"
e2e_wait_highlight "Activities"
e2e_send Escape
e2e_wait_gone " Inquiry Menu"
expect_main_menu
e2e_wait_highlight "Inquiries"

# The keypad Enter (ESC O M from tmux) is Enter too.
e2e_send KPEnter
e2e_wait_for " Inquiry Menu"
e2e_send Escape
expect_main_menu

# Too small: the notice alone, and no key acts; large enough again: the whole
# screen is back as it was, drawn at the top left of a larger window too.
e2e_resize 80 24
e2e_wait_row 1 "80x24 is too small: ORVIKS needs 80x25. Resize, or press Ctrl+C to quit"
e2e_wait_gone " Main Menu"
e2e_send Down
sleep 0.3
e2e_resize 79 25
e2e_wait_row 1 "79x25 is too small: ORVIKS needs 80x25. Resize, or press Ctrl+C to quit"
e2e_resize 80 25
expect_main_menu
expect_frame
e2e_wait_gone "is too small"
e2e_wait_highlight "Inquiries"
e2e_resize 90 27
e2e_wait_row 1 "$frame_top"
e2e_wait_row 25 "$frame_bottom"
e2e_expect_equal "row 26 of a larger window" "" "$(e2e_row 26 | tr -d ' ')"
e2e_resize 80 25
expect_frame

# Ctrl+Z hands the terminal back while stopped; resumed, the screen is redrawn.
e2e_send C-z
e2e_wait_stopped
e2e_expect_equal "alternate screen while stopped" 0 "$(e2e_alternate_screen)"
e2e_resume
expect_main_menu
expect_frame
e2e_expect_equal "alternate screen after resume" 1 "$(e2e_alternate_screen)"
e2e_send Down
e2e_wait_highlight "Reports"

e2e_send C-c
e2e_expect_equal "exit status after Ctrl+C" 130 "$(e2e_wait_exit)"
e2e_expect_terminal_restored
e2e_kill_session

# --- SIGTERM and SIGHUP --------------------------------------------------------
start_program
kill -TERM "$(e2e_pid)"
e2e_expect_equal "exit status after SIGTERM" 143 "$(e2e_wait_exit)"
e2e_expect_terminal_restored
e2e_kill_session

start_program
e2e_send Space
expect_main_menu
kill -HUP "$(e2e_pid)"
e2e_expect_equal "exit status after SIGHUP" 129 "$(e2e_wait_exit)"
e2e_expect_terminal_restored
e2e_kill_session

# --- The other terminal types ----------------------------------------------------
for E2E_TERM in xterm-256color screen linux; do
    start_program
    expect_frame
    e2e_send Space
    expect_main_menu
    e2e_wait_highlight "Inquiries"
    e2e_send Down
    e2e_wait_highlight "Reports"
    e2e_send BTab
    e2e_wait_highlight "Inquiries"
    e2e_send KPEnter
    e2e_wait_for " Inquiry Menu"
    e2e_send Escape
    e2e_wait_gone " Inquiry Menu"
    e2e_send C-c
    e2e_expect_equal "exit status after Ctrl+C under TERM=$E2E_TERM" 130 "$(e2e_wait_exit)"
    e2e_expect_terminal_restored
    e2e_kill_session
done

echo "terminal spine: passed"
