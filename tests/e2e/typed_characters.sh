# Characters beyond ASCII typed and pasted into the activity form in a UTF-8
# terminal: the code page 437 letters and signs are shown with their glyphs and
# stored as their code page bytes; the euro sign and an emoji ring the bell and
# leave the field as it was. Then Delete, Home, End and Ctrl+U in the form, the
# activity stored with F10, a second one pasted in decomposed form (letters
# and combining accents), the first shown again in Display mode, and the
# bytes of both read back with --export.
set -u
source "$E2E_LIB"
e2e_setup typed_characters

# Every bell of the pane adds a line to $E2E_DIR/bells.
bells=0
count_bells() {
    e2e_tmux set-hook -g alert-bell "run-shell 'echo bell >> $(printf %q "$E2E_DIR/bells")'"
}
bell_count() {
    if [ -f "$E2E_DIR/bells" ]; then wc -l <"$E2E_DIR/bells" | tr -d ' '; else echo 0; fi
}
# expect_bell: waits for one more bell than before.
expect_bell() {
    bells=$((bells + 1))
    local deadline=$((SECONDS + E2E_TIMEOUT))
    while [ "$(bell_count)" -lt "$bells" ]; do
        [ $SECONDS -ge $deadline ] && e2e_fail "no bell ($(bell_count) of $bells)"
        sleep 0.05
    done
}

# The 40 characters of a description line (row 7 or 8, from column 18).
description_line() {
    e2e_row "$1" | perl -CS -ne 'print substr($_, 17, 40)'
}
pad40() {
    perl -CSA -e 'printf "%-40s", $ARGV[0]' -- "$1"
}
wait_description_line() {
    local row=$1 text=$2
    local expected
    expected=$(pad40 "$text")
    local deadline=$((SECONDS + E2E_TIMEOUT))
    while [ "$(description_line "$row")" != "$expected" ]; do
        [ $SECONDS -ge $deadline ] &&
            e2e_fail "description row $row is \"$(description_line "$row")\", not \"$expected\""
        sleep 0.05
    done
}

e2e_start 80 25 "$ORVIKS_BIN" TEST.DAT
count_bells
e2e_wait_for "Any key to continue"
e2e_send Enter
e2e_wait_for " Main Menu"
e2e_send Up Up Enter
e2e_wait_for " Add Mode "

e2e_type "Café"; e2e_send Enter
e2e_type "Müller"; e2e_send Enter
e2e_type "España"; e2e_send Enter
e2e_type "Café Müller España £5"
wait_description_line 7 "Café Müller España £5"
e2e_wait_for "Activity-Café"
e2e_wait_for "Assigned To-Müller"
e2e_wait_for "Location-España"

# The euro sign and an emoji: a bell each, and the field unchanged; the
# cursor has not moved either, so the next key types where they would have.
e2e_type "€"
expect_bell
e2e_type "😀"
expect_bell
wait_description_line 7 "Café Müller España £5"
e2e_type "!"
wait_description_line 7 "Café Müller España £5!"
e2e_expect_equal "bells" "$bells" "$(bell_count)"

# Editing keys: Home and Delete take the first letter away, End goes after
# the last character, Backspace still only moves.
e2e_send Home DC
wait_description_line 7 "afé Müller España £5!"
e2e_send End
e2e_type "?"
wait_description_line 7 "afé Müller España £5!?"
e2e_send BSpace BSpace
e2e_type "x"
wait_description_line 7 "afé Müller España £5x?"
e2e_send Home
e2e_type "C"
wait_description_line 7 "Cfé Müller España £5x?"

# The second line: text that Ctrl+U blanks, then a pasted line with Greek
# letters, ß, ¥, a fraction, box and block glyphs.
e2e_send Enter
e2e_type "to be blanked"
wait_description_line 8 "to be blanked"
e2e_send C-u
wait_description_line 8 ""
e2e_tmux set-buffer -- "Straße Ωα ¥½ ╬█░"
e2e_tmux paste-buffer -t "$E2E_SESSION"
wait_description_line 8 "Straße Ωα ¥½ ╬█░"
e2e_expect_equal "bells after the paste" "$bells" "$(bell_count)"

e2e_send F10
e2e_wait_gone "Café"

# Pasted text in decomposed form, a letter and then its combining accent:
# each pair is the code page's letter with that accent, for every such
# letter the code page holds (as the system's own Unicode data decomposes
# them); no bell.
accented=$(perl -MEncode -MUnicode::Normalize -CS -e \
    'print grep { NFD($_) ne $_ } split //, decode("cp437", join("", map { chr } 128..255))')
decomposed=$(perl -MUnicode::Normalize -CSA -e 'print NFD($ARGV[0])' -- "$accented")
e2e_expect_equal "accented letters of the code page" 31 "$(perl -CSA -e 'print length $ARGV[0]' -- "$accented")"
e2e_tmux set-buffer -- "$(perl -MUnicode::Normalize -CS -e 'print NFD("No\x{EB}l")')"
e2e_tmux paste-buffer -t "$E2E_SESSION"
e2e_wait_for "Activity-Noël"
e2e_send Enter
e2e_type "X"; e2e_send Enter
e2e_type "Y"; e2e_send Enter
e2e_tmux set-buffer -- "$decomposed"
e2e_tmux paste-buffer -t "$E2E_SESSION"
wait_description_line 7 "$accented"
e2e_expect_equal "bells after the decomposed paste" "$bells" "$(bell_count)"
e2e_send F10
e2e_wait_gone "Noël"
e2e_send Escape
e2e_wait_for " Main Menu"

# Display mode shows the stored activity with the same glyphs.
e2e_send Down Enter
e2e_wait_for " Display Mode "
e2e_wait_for "Activity-Café"
e2e_wait_for "Assigned To-Müller"
e2e_wait_for "Location-España"
wait_description_line 7 "Cfé Müller España £5x?"
wait_description_line 8 "Straße Ωα ¥½ ╬█░"
e2e_send Escape
e2e_wait_for " Main Menu"
e2e_send Down Down Down Enter
e2e_expect_equal "exit status" 0 "$(e2e_wait_exit)"

# The record holds the code page 437 bytes.
(cd "$E2E_DIR" && "$ORVIKS_BIN" --export out.rec TEST.DAT >/dev/null) || e2e_fail "--export failed"
field_hex() { od -An -tx1 -v -j "$1" -N "$2" "$E2E_DIR/out.rec" | tr -d ' \n'; }
hex_of() { printf "$1" | od -An -tx1 -v | tr -d ' \n'; }
e2e_expect_equal "activity name" "$(hex_of 'Caf\202      ')" "$(field_hex 8 10)"
e2e_expect_equal "assigned to" "$(hex_of 'M\201ller    ')" "$(field_hex 18 10)"
e2e_expect_equal "location" "$(hex_of 'Espa\244a    ')" "$(field_hex 28 10)"
e2e_expect_equal "description" \
    "$(hex_of "Cf\202 M\201ller Espa\244a \2345x?$(printf '%18s')")" "$(field_hex 40 40)"
e2e_expect_equal "description, second line" \
    "$(hex_of "Stra\341e \352\340 \235\253 \316\333\260$(printf '%24s')")" "$(field_hex 80 40)"
# The second activity, stored after the first.
e2e_expect_equal "activity name from decomposed text" "$(hex_of 'No\211l      ')" "$(field_hex 186 10)"
e2e_expect_equal "description from decomposed text" \
    "$(perl -MEncode -CSA -e 'print unpack("H*", encode("cp437", $ARGV[0])) . "20" x 9' -- "$accented")" \
    "$(field_hex 218 40)"

echo "typed characters: passed"
