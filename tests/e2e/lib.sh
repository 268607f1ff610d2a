# Helpers for end-to-end tests that run a program in a detached tmux session
# and read its screen back. Each test gets its own tmux server (a private
# socket) and work directory under $E2E_WORK, so tests run side by side, with
# no terminal and no standard input of their own.
#
#   source "$E2E_LIB"
#   e2e_setup menus                       # work dir $E2E_DIR, cleanup on exit
#   e2e_start 80 25 "$ORVIKS_BIN" "$E2E_DIR/TEST.DAT"
#   e2e_wait_for "Any key to continue"
#   e2e_send Enter                         # tmux key names: Up, BTab, F1, C-c, Escape ...
#   e2e_wait_for " Main Menu"
#   e2e_resize 80 24
#   status=$(e2e_wait_exit)
#
# Every waiting helper fails the test (exit 1, with a dump of the screen) when
# its time runs out. Times are in seconds; E2E_TIMEOUT sets the default (10).

E2E_TIMEOUT=${E2E_TIMEOUT:-10}

# The tmux of this test: its own server, no user configuration.
e2e_tmux() {
    tmux -u -S "$E2E_SOCKET" "$@"
}

e2e_cleanup() {
    if [ -n "${E2E_SOCKET:-}" ] && [ -S "$E2E_SOCKET" ]; then
        e2e_tmux kill-server >/dev/null 2>&1 || true
    fi
    if [ "${E2E_KEEP:-0}" != 1 ] && [ -n "${E2E_DIR:-}" ] && [ "${E2E_FAILED:-0}" != 1 ]; then
        rm -rf "$E2E_DIR"
    fi
}

# e2e_setup NAME: makes the work directory $E2E_DIR, unique to this run, and
# arranges the cleanup (the tmux server is killed on every way out; the
# directory is kept when the test failed).
e2e_setup() {
    local name=${1:-e2e}
    : "${E2E_WORK:?E2E_WORK must name a scratch directory}"
    mkdir -p "$E2E_WORK"
    E2E_DIR=$(mktemp -d "$E2E_WORK/$name.XXXXXX")
    E2E_SOCKET="$E2E_DIR/tmux.sock"
    # A socket path has a length limit; fall back to the system's socket
    # directory under a unique name when the work directory is deep.
    if [ ${#E2E_SOCKET} -gt 100 ]; then
        E2E_SOCKET="${TMPDIR:-/tmp}/e2e-$name-$$-$RANDOM.sock"
    fi
    E2E_SESSION=e2e
    E2E_FAILED=0
    trap e2e_cleanup EXIT
    # Should this shell be killed outright (a test runner's timeout), its tmux
    # server and program go within a second too.
    (
        while kill -0 $$ 2>/dev/null; do sleep 1; done
        tmux -S "$E2E_SOCKET" kill-server
    ) </dev/null >/dev/null 2>&1 &
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'exit 129' HUP
}

# e2e_fail MESSAGE: reports the failure with the screen as it stands and ends the test.
e2e_fail() {
    E2E_FAILED=1
    echo "FAIL: $*" >&2
    if [ -n "${E2E_SOCKET:-}" ] && e2e_tmux has-session -t "$E2E_SESSION" 2>/dev/null; then
        echo "---- screen ----" >&2
        e2e_screen >&2 || true
        echo "----------------" >&2
    fi
    echo "(work directory kept: $E2E_DIR)" >&2
    exit 1
}

# e2e_start COLUMNS ROWS PROGRAM [ARGUMENTS...]: starts the program in a new
# detached session of that size, in $E2E_DIR, with TERM=$E2E_TERM (default
# tmux-256color) and LC_ALL=$E2E_LOCALE (default C.UTF-8). When the program
# ends, its exit status goes to $E2E_DIR/status and the terminal modes it left
# to $E2E_DIR/stty; then a plain shell with the prompt "e2e$ " takes the pane, so
# a test can see that the terminal is usable. The program's process id is in
# $E2E_DIR/pid.
e2e_start() {
    local columns=$1 rows=$2
    shift 2
    local runner="$E2E_DIR/run.sh"
    rm -f "$E2E_DIR/status" "$E2E_DIR/pid" "$E2E_DIR/stty" "$E2E_DIR/stopped" "$E2E_DIR/resume"
    {
        echo "cd $(printf %q "$E2E_DIR")"
        # Ctrl+C, Ctrl+\ and Ctrl+Z reach the whole foreground group: the
        # runner lives on (a caught signal is the default again in the program).
        echo "trap : INT QUIT TSTP"
        echo "export TERM=$(printf %q "${E2E_TERM:-tmux-256color}")"
        echo "export LC_ALL=$(printf %q "${E2E_LOCALE:-C.UTF-8}")"
        # Job control, as in a login shell: the program runs as a job of its
        # own, so Ctrl+Z stops it; the runner then waits for e2e_resume.
        echo "set -m"
        printf 'sh -c %q' 'echo $$ > pid; exec "$@"'
        printf ' %q' program "$@"
        echo
        echo 'status=$?'
        echo 'jobs > jobs.list'
        echo 'while [ -s jobs.list ]; do'
        echo '    : > stopped'
        echo '    while [ ! -e resume ]; do sleep 0.05; done'
        echo '    rm -f resume stopped'
        echo '    fg > /dev/null'
        echo '    status=$?'
        echo '    jobs > jobs.list'
        echo 'done'
        echo 'echo $status > status.tmp; mv status.tmp status'
        echo 'stty -a > stty 2>&1'
        echo 'PS1="e2e$ " exec sh -i'
    } >"$runner"
    cat >"$E2E_DIR/tmux.conf" <<'EOF'
set -g status off
set -g remain-on-exit on
set -g history-limit 100
EOF
    TERM=xterm-256color e2e_tmux -f "$E2E_DIR/tmux.conf" new-session -d -s "$E2E_SESSION" \
        -x "$columns" -y "$rows" "sh $(printf %q "$runner")" ||
        e2e_fail "tmux could not start the session"
    e2e_wait_file pid
}

# e2e_start_second PROGRAM [ARGUMENTS...]: a second program in a session
# "two" of its own on the same tmux server, 80x25, in $E2E_DIR; `in_two
# HELPER...` runs an e2e helper against its screen.
e2e_start_second() {
    local command
    command="cd $(printf %q "$E2E_DIR") && TERM=tmux-256color LC_ALL=C.UTF-8$(printf ' %q' "$@")"
    e2e_tmux new-session -d -s two -x 80 -y 25 "$command" || e2e_fail "tmux could not start the second session"
}
in_two() {
    local E2E_SESSION=two
    "$@"
}

# e2e_daily_record KEY ACTIVITY ASSIGNEE LOCATION: one 178-byte record on
# standard output, due every day, "Something to do" its description.
e2e_daily_record() {
    python3 - "$@" <<'EOF'
import sys
key, name, assigned, location = sys.argv[1:5]
def text(value, width):
    return value.ljust(width)[:width]
data = (text(key, 8) + text(name, 10) + text(assigned, 10) + text(location, 10) + "00"
        + text("Something to do", 80) + " " * 5 + "0000" + "M" + "0000AM" + "D" + "00"
        + " " * 7 + " " * 5 + " " * 12 + "00" + "000000").encode("ascii") + bytes(7)
assert len(data) == 178
sys.stdout.buffer.write(data)
EOF
}

# e2e_send KEY...: tmux key names (Enter, Escape, Up, Down, BTab, F1, C-c, ...).
e2e_send() {
    e2e_tmux send-keys -t "$E2E_SESSION" "$@"
}

# e2e_type TEXT: the characters of TEXT as typed keys.
e2e_type() {
    e2e_tmux send-keys -t "$E2E_SESSION" -l -- "$1"
}

# e2e_screen [-e]: the screen as text, one line per row (-e: with the
# attributes as escape sequences).
e2e_screen() {
    e2e_tmux capture-pane -p "$@" -t "$E2E_SESSION"
}

# e2e_row N [-e]: row N of the screen, counting from 1.
e2e_row() {
    local row=$1
    shift
    e2e_screen "$@" | sed -n "${row}p"
}

# e2e_wait_for TEXT [SECONDS]: waits until the screen holds TEXT (a fixed string).
e2e_wait_for() {
    local text=$1 limit=${2:-$E2E_TIMEOUT}
    local deadline=$((SECONDS + limit))
    while ! e2e_screen 2>/dev/null | grep -qF -- "$text"; do
        [ $SECONDS -ge $deadline ] && e2e_fail "the screen never showed \"$text\""
        sleep 0.05
    done
}

# e2e_wait_gone TEXT [SECONDS]: waits until the screen no longer holds TEXT.
e2e_wait_gone() {
    local text=$1 limit=${2:-$E2E_TIMEOUT}
    local deadline=$((SECONDS + limit))
    while e2e_screen 2>/dev/null | grep -qF -- "$text"; do
        [ $SECONDS -ge $deadline ] && e2e_fail "the screen still shows \"$text\""
        sleep 0.05
    done
}

# e2e_wait_row N TEXT [SECONDS]: waits until row N is exactly TEXT (trailing
# blanks aside).
e2e_wait_row() {
    local row=$1 text=$2 limit=${3:-$E2E_TIMEOUT}
    local deadline=$((SECONDS + limit))
    while [ "$(e2e_row "$row" | sed 's/ *$//')" != "$(printf %s "$text" | sed 's/ *$//')" ]; do
        [ $SECONDS -ge $deadline ] && e2e_fail "row $row never became \"$text\""
        sleep 0.05
    done
}

# e2e_wait_file NAME [SECONDS]: waits until $E2E_DIR/NAME exists.
e2e_wait_file() {
    local name=$1 limit=${2:-$E2E_TIMEOUT}
    local deadline=$((SECONDS + limit))
    while [ ! -e "$E2E_DIR/$name" ]; do
        [ $SECONDS -ge $deadline ] && e2e_fail "$name never appeared in $E2E_DIR"
        sleep 0.05
    done
}

# e2e_resize COLUMNS ROWS: resizes the window (the program sees a SIGWINCH).
e2e_resize() {
    e2e_tmux resize-window -t "$E2E_SESSION" -x "$1" -y "$2" || e2e_fail "resize to $1x$2 failed"
}

# e2e_wait_exit [SECONDS]: waits until the program has ended and prints its exit status.
e2e_wait_exit() {
    e2e_wait_file status "${1:-$E2E_TIMEOUT}"
    cat "$E2E_DIR/status"
}

# e2e_wait_stopped [SECONDS]: waits until the program has been stopped (Ctrl+Z).
e2e_wait_stopped() {
    e2e_wait_file stopped "${1:-$E2E_TIMEOUT}"
}

# e2e_resume: continues the stopped program in the foreground, as "fg" does.
e2e_resume() {
    : >"$E2E_DIR/resume"
}

# e2e_pid: the process id of the program.
e2e_pid() {
    cat "$E2E_DIR/pid"
}

# e2e_alternate_screen: 1 while the pane shows the alternate screen, else 0.
e2e_alternate_screen() {
    e2e_tmux display-message -p -t "$E2E_SESSION" '#{alternate_on}'
}

# e2e_kill_session: ends the session (the program gets a SIGHUP).
e2e_kill_session() {
    e2e_tmux kill-session -t "$E2E_SESSION" 2>/dev/null || true
}

# e2e_expect_equal WHAT EXPECTED ACTUAL: fails with both values when they differ.
e2e_expect_equal() {
    [ "$2" = "$3" ] || e2e_fail "$1: expected \"$2\", got \"$3\""
}

# e2e_expect_terminal_restored: the terminal after the program has ended: the
# normal screen, line mode and echo, and a shell that answers.
e2e_expect_terminal_restored() {
    e2e_expect_equal "alternate screen after the exit" 0 "$(e2e_alternate_screen)"
    grep -qE '(^| )icanon( |$)' "$E2E_DIR/stty" || e2e_fail "line mode not restored: $(cat "$E2E_DIR/stty")"
    grep -qE '(^| )echo( |$)' "$E2E_DIR/stty" || e2e_fail "echo not restored: $(cat "$E2E_DIR/stty")"
    e2e_wait_for 'e2e$'
    e2e_type 'echo "answer-$((40 + 2))"'
    e2e_send Enter
    e2e_wait_for "answer-42"
}

# e2e_highlight: the text (blanks trimmed) of the first run of cells shown on
# a light grey background or in reverse video, read from the attributes on
# screen: the bar of a menu, a reverse video message. Empty when there is none.
e2e_highlight() {
    e2e_screen -e | perl -CS -ne '
        BEGIN { $found = 0 }
        next if $found;
        my ($background, $reverse, $run) = (-1, 0, "");
        for my $token (/(\e\[[0-9;]*m|.)/gs) {
            if ($token =~ /^\e\[([0-9;]*)m$/) {
                my @p = split /;/, ($1 eq "" ? "0" : $1);
                while (@p) {
                    my $p = shift @p;
                    if ($p == 38 || $p == 48) {  # extended colour: 5;N or 2;R;G;B
                        my $form = shift(@p) // 0;
                        my @value = splice(@p, 0, $form == 5 ? 1 : 3);
                        $background = ($form == 5 ? $value[0] : -1) if $p == 48;
                    }
                    elsif ($p == 0) { ($background, $reverse) = (-1, 0) }
                    elsif ($p == 7) { $reverse = 1 }
                    elsif ($p == 27) { $reverse = 0 }
                    elsif ($p >= 40 && $p <= 47) { $background = $p - 40 }
                    elsif ($p == 49) { $background = -1 }
                }
                next;
            }
            next if $token eq "\n";
            if ($background == 7 || $reverse) { $run .= $token }
            elsif ($run ne "") { last }
        }
        if ($run ne "") { $run =~ s/^\s+|\s+$//g; print "$run\n"; $found = 1 }'
}

# e2e_wait_highlight TEXT [SECONDS]: waits until e2e_highlight gives TEXT.
e2e_wait_highlight() {
    local text=$1 limit=${2:-$E2E_TIMEOUT}
    local deadline=$((SECONDS + limit))
    while [ "$(e2e_highlight)" != "$text" ]; do
        [ $SECONDS -ge $deadline ] &&
            e2e_fail "the highlight never became \"$text\" (it is \"$(e2e_highlight)\")"
        sleep 0.05
    done
}
