#!/usr/bin/env bash
# k7rload and the terminal's real size: the size the tty reports decides (LINES and COLUMNS in
# the environment do not), a terminal below 80 x 25 is refused with one line, and a terminal
# resized during a run gets the whole screen drawn again at every change, with a one-line
# notice in the corner while it is too small, at a prompt and in the middle of a transfer.
set -u
BUILD="$(cd "${1:?usage: terminal_size_test.sh BUILD_DIR}" && pwd)"
K7R="$BUILD/stick/k7rload"
[ -x "$K7R" ] || { echo "missing $K7R (build the k7rload target)" >&2; exit 1; }
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/tmux_lib.sh"
tl_init

TITLE="Corvane VELK Compile/Download Utility v3.10"
STEP1B="   position, then switch it to the DOWNLOAD position and press ENTER."
NOTICE="needs a terminal of at least 80 x 25 (this one is 40 x 10)"

new_dir() {  # new_dir DLDELAY
  local d
  d="$(mktemp -d "$TL_DIR/case.XXXXXX")"
  cp "$HERE/../../examples/HELO.K7R" "$d/"
  printf 'DLBEEP=0\r\nDLDELAY=%s\r\n' "$1" > "$d/CV.CFG"
  echo "$d"
}
resize() { tl_tmux resize-window -t "$1" -x "$2" -y "$3"; }
# The screen's 25 rows of 80 columns as text.
screen_text() { tl_capture "$1" | head -n 25 | cut -c 1-80; }

# --- LINES and COLUMNS do not shrink the screen; a pane too small is refused ---------------
d="$(new_dir 0)"
TL_CWD="$d" tl_start env 80 25 "COLUMNS=10 LINES=5 '$K7R' HELO --link=sim 2> '$d/err'"
tl_wait_text env "press ENTER."
tl_expect_eq "env: title across the screen" "$(tl_at env 17 2 43)" "$TITLE"
tl_expect_eq "env: the prompt at its place" "$(tl_at env 5 9 ${#STEP1B})" "$STEP1B"
tl_signal env TERM
tl_expect_eq "env: status" "$(tl_wait_exit env)" 143

d="$(new_dir 0)"
TL_CWD="$d" tl_start narrow 79 25 "COLUMNS=80 LINES=25 '$K7R' HELO --link=sim 2> '$d/err'"
tl_expect_eq "narrow: status" "$(tl_wait_exit narrow)" 1
tl_expect_eq "narrow: the refusal" "$(cat "$d/err")" \
  "k7rload: needs a terminal of at least 80 x 25 (this one is 79 x 25)"
[ -e "$d/K7RLOAD.DAT" ] && tl_report "narrow: a record was written"

# --- resized at the first prompt and during the transfer ------------------------------------
# The screens a run shows without a resize, to compare with.
d="$(new_dir 20)"
TL_CWD="$d" tl_start calm 80 25 "'$K7R' HELO --link=sim"
tl_wait_text calm "press ENTER."
step1="$(screen_text calm)"
tl_keys calm Enter
tl_wait_text calm "Press Any Key to Continue" 30
result="$(screen_text calm)"
sleep 0.6  # the result box drops keys typed before it is up
tl_keys calm Enter
tl_wait_exit calm > /dev/null

d="$(new_dir 20)"
TL_CWD="$d" tl_start resized 80 25 "'$K7R' HELO --link=sim 2> '$d/err'"
tl_wait_text resized "press ENTER."
resize resized 40 10
tl_wait_text resized "needs a terminal of at least 80 x 25"
tl_expect_eq "small at the prompt: the notice in the corner" "$(tl_at resized 1 1 40)" "${NOTICE:0:40}"
resize resized 80 25
tl_wait_text resized "$TITLE"
sleep 0.3
tl_expect_eq "grown back at the prompt: the screen drawn whole" "$(screen_text resized)" "$step1"
tl_keys resized Enter
tl_wait_text resized "FILE TRANSFER IN PROGRESS" 10
resize resized 40 10
tl_wait_text resized "needs a terminal of at least 80 x 25"
sleep 0.5
resize resized 80 25
tl_wait_text resized "$TITLE"
tl_wait_text resized "Press Any Key to Continue" 30
sleep 0.3
tl_expect_eq "grown back during the transfer: the result as without a resize" \
  "$(screen_text resized)" "$result"
sleep 0.3
tl_keys resized Enter
tl_expect_eq "resized: status" "$(tl_wait_exit resized)" 0
tl_expect_restored resized
[ -s "$d/err" ] && tl_report "resized: said \"$(cat "$d/err")\""
[ -e "$d/K7RLOAD.DAT" ] || tl_report "resized: the download was not recorded"

tl_finish
