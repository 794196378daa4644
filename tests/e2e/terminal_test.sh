#!/usr/bin/env bash
# The terminal console end to end: the check program draws a known screen and echoes the DOS
# codes of the keys it reads; this script reads the screen back from tmux (characters and
# colours), types keys, and checks that the terminal is given back on every way out.
set -u
BUILD="$(cd "${1:?usage: terminal_test.sh BUILD_DIR}" && pwd)"
CHECK="$BUILD/console/terminal_check"
[ -x "$CHECK" ] || { echo "missing $CHECK (build the terminal_check target)" >&2; exit 1; }
source "$(dirname "$0")/tmux_lib.sh"
tl_init

# --- the known screen, UTF-8, 256 colours --------------------------------------------------
tl_start main 80 25 "$CHECK"
tl_wait_text main "TERMINAL CHECK"
tl_expect_eq "title at column 33 of row 1" "$(tl_at main 33 1 14)" "TERMINAL CHECK"
tl_expect_eq "box top" "$(tl_at main 5 3 36)" "┌──────────────────────────────────┐"
tl_expect_eq "box side and text" "$(tl_at main 5 4 16)" "│ WHITE ON BLUE "
tl_expect_eq "box right edge" "$(tl_at main 40 6 1)" "│"
tl_expect_eq "box bottom" "$(tl_at main 5 8 36)" "└──────────────────────────────────┘"
tl_expect_eq "shades" "$(tl_at main 5 10 10)" "░░░░░▓▓▓▓▓"
tl_expect_eq "bottom-right cell" "$(tl_at main 80 25 1)" "Z"
tl_expect_eq "full-screen mode while running" "$(tl_alternate_screen main)" 1
tl_expect_eq "cursor hidden while running" "$(tl_cursor_visible main)" 0

# PC colours: blue paper 1 is curses 4, red ink 4 is curses 1, brown 6 is curses 3.
tl_expect_eq "title yellow on blue" "$(tl_colour_at main 33 1)" "93 44"
tl_expect_eq "frame top-left bright white on blue" "$(tl_colour_at main 5 3)" "97 44"
tl_expect_eq "raised box right edge black" "$(tl_colour_at main 40 5)" "30 44"
tl_expect_eq "raised box bottom edge black" "$(tl_colour_at main 6 8)" "30 44"
tl_expect_eq "red on grey" "$(tl_colour_at main 7 5)" "31 47"
tl_expect_eq "bright green on black" "$(tl_colour_at main 7 6)" "92 40"
tl_expect_eq "brown on cyan" "$(tl_colour_at main 7 7)" "33 46"
tl_expect_eq "grey on black" "$(tl_colour_at main 5 12)" "37 40"

# Keys: each as the DOS codes the check program shows ("0.72" is 0 then 72).
expect_keys() {  # expect_keys DESCRIPTION WANT KEYS...
  local desc="$1" want="$2" before after
  shift 2
  before="$(tl_at main 11 12 70 | sed 's/ *$//')"
  "$@"
  local waited=0
  while :; do
    after="$(tl_at main 11 12 70 | sed 's/ *$//')"
    [ "${after%"$want"}" != "$after" ] && [ "$after" != "$before" ] && break
    sleep 0.05
    waited=$((waited + 1))
    if [ "$waited" -ge 100 ]; then
      tl_report "$desc: keys row shows \"$after\", want it to end in \"$want\""
      return
    fi
  done
}
expect_keys "ENTER" "13" tl_keys main Enter
expect_keys "LF is ENTER" "13 13" tl_hex main 0a
expect_keys "keypad ENTER" "13 13 13" tl_hex main 1b 4f 4d
expect_keys "BACKSPACE (DEL)" "8" tl_keys main BSpace
expect_keys "BACKSPACE (BS)" "8 8" tl_hex main 08
expect_keys "cursor keys" "0.72 0.80 0.75 0.77" tl_keys main Up Down Left Right
expect_keys "lone ESC" "0.77 27" tl_keys main Escape
expect_keys "function keys" "0.59 0.68" tl_keys main F1 F10
expect_keys "editing keys" "0.71 0.79 0.73 0.81 0.82 0.83" tl_keys main Home End PPage NPage IC DC
expect_keys "keypad application mode" "0.83 0.72 0.59" tl_hex main 1b 4f 41 1b 4f 50
tl_wait_text main "COUNT 20"

# A burst of keys typed faster than they are drawn: none lost, none doubled.
tl_type main "0123456789abcdefghijklmnoprstuvwxyz"  # no q: q ends the program
tl_wait_text main "COUNT 55"
tl_expect_eq "burst in order" "$(tl_at main 11 12 70 | sed 's/ *$//' | awk '{print $(NF-2), $(NF-1), $NF}')" \
  "120 121 122"
sleep 0.2
tl_expect_eq "burst counted once" "$(tl_at main 5 14 9 | sed 's/ *$//')" "COUNT 55"

tl_keys main q
tl_expect_eq "q ends with status 0" "$(tl_wait_exit main)" 0
tl_expect_restored main
tl_expect_eq "the screen before the run is back" "$(tl_row main 1)" "TL-BEFORE"

# --- colour depths and a locale without UTF-8 ----------------------------------------------
# A 16-colour terminal with the PC's 128 pairs (not every system ships one).
mkdir -p "$TL_DIR/terminfo"
printf 'loaders-16color|16 colours and 128 pairs,\n\tcolors#16, pairs#128, use=xterm-256color,\n' \
  > "$TL_DIR/loaders-16color.src"
tic -x -o "$TL_DIR/terminfo" "$TL_DIR/loaders-16color.src" || tl_fail "tic could not build the 16-colour entry"
TL_TERM=loaders-16color tl_start c16 80 25 "TERMINFO='$TL_DIR/terminfo' $CHECK"
tl_wait_text c16 "TERMINAL CHECK"
tl_expect_eq "16 colours: bright green" "$(tl_colour_at c16 7 6)" "92 40"
tl_expect_eq "16 colours: red on grey" "$(tl_colour_at c16 7 5)" "31 47"
tl_keys c16 q
tl_expect_eq "16 colours: status" "$(tl_wait_exit c16)" 0

TL_TERM=xterm tl_start c8 80 25 "$CHECK"
tl_wait_text c8 "TERMINAL CHECK"
tl_expect_eq "8 colours: bright green is bold green" "$(tl_colour_at c8 7 6)" "32 40 bold"
tl_expect_eq "8 colours: bright white frame is bold" "$(tl_colour_at c8 5 3)" "37 44 bold"
tl_expect_eq "8 colours: brown on cyan" "$(tl_colour_at c8 7 7)" "33 46"
tl_expect_eq "8 colours: grey on black" "$(tl_colour_at c8 5 12)" "37 40"
tl_keys c8 q
tl_expect_eq "8 colours: status" "$(tl_wait_exit c8)" 0

TL_LANG=C tl_start ascii 80 25 "$CHECK"
tl_wait_text ascii "TERMINAL CHECK"
# Outside UTF-8 the frames and shades come from the terminal's line-drawing set.
tl_expect_eq "line drawing without UTF-8: box top" \
  "$(tl_row_raw ascii 3 | grep -c $'\x0elqqqq')" 1
tl_expect_eq "line drawing without UTF-8: bottom right corner" \
  "$(tl_row_raw ascii 8 | grep -c $'qqj')" 1
tl_expect_eq "line drawing without UTF-8: shades" \
  "$(tl_row_raw ascii 10 | grep -c $'\x0eaaaaaaaaaa')" 1
tl_expect_eq "line drawing without UTF-8: colours kept" "$(tl_colour_at ascii 5 3)" "97 44"
tl_keys ascii q
tl_expect_eq "without UTF-8: status" "$(tl_wait_exit ascii)" 0

# --- every way out gives the terminal back --------------------------------------------------
for sig in TERM INT HUP; do
  tl_start "sig$sig" 80 25 "$CHECK"
  tl_wait_text "sig$sig" "TERMINAL CHECK"
  tl_signal "sig$sig" "$sig"
  want=$((128 + $(kill -l "$sig")))
  tl_expect_eq "SIG$sig: status" "$(tl_wait_exit "sig$sig")" "$want"
  tl_expect_restored "sig$sig"
done

tl_start ctrlc 80 25 "$CHECK"
tl_wait_text ctrlc "TERMINAL CHECK"
tl_keys ctrlc C-c
tl_expect_eq "Ctrl-C: status" "$(tl_wait_exit ctrlc)" 130
tl_expect_restored ctrlc

tl_start error 80 25 "$CHECK --error 2> '$TL_DIR/error.err'"
tl_expect_eq "run-time error: status" "$(tl_wait_exit error)" 2
tl_expect_restored error

tl_start exit 80 25 "$CHECK --exit"
tl_expect_eq "exit() inside the run: status" "$(tl_wait_exit exit)" 3
tl_expect_restored exit

tl_start abort 80 25 "$CHECK --abort 2> /dev/null"
tl_expect_eq "uncaught exception: status (SIGABRT)" "$(tl_wait_exit abort)" 134
tl_expect_restored abort

# A crash signal: the terminal is put back, and the program still dies of the signal.
tl_start crash 80 25 "ulimit -c 0; $CHECK --crash"
tl_expect_eq "crash: status (SIGSEGV)" "$(tl_wait_exit crash)" 139
tl_expect_restored crash
tl_expect_eq "crash: the screen before the run is back" "$(tl_row crash 1)" "TL-BEFORE"

# The terminal's padding is a delay for the terminal's sake, not text to show.
printf 'loaders-padded|leave strings with padding,\n\trmcup=\\E[?1049l$<5>, cnorm=\\E[34h\\E[?25h$<2*/>,\n\tuse=tmux-256color,\n' \
  > "$TL_DIR/loaders-padded.src"
tic -x -o "$TL_DIR/terminfo" "$TL_DIR/loaders-padded.src" || tl_fail "tic could not build the padded entry"
TL_TERM=loaders-padded tl_start crashpad 80 25 "ulimit -c 0; TERMINFO='$TL_DIR/terminfo' $CHECK --crash"
tl_expect_eq "crash with padded strings: status" "$(tl_wait_exit crashpad)" 139
tl_expect_restored crashpad
tl_expect_eq "crash with padded strings: no padding shown" "$(tl_capture crashpad | grep -c '\$<')" 0

# Nothing drawn before the first screen: the run that ends first leaves the screen as it was.
tl_start idle 80 25 "$CHECK --idle"
sleep 0.3
tl_expect_eq "idle: not in full-screen mode" "$(tl_alternate_screen idle)" 0
tl_keys idle x
tl_expect_eq "idle: status" "$(tl_wait_exit idle)" 0
tl_expect_eq "idle: screen untouched" "$(tl_capture idle | sed '/^$/d')" "TL-BEFORE"
tl_expect_restored idle

tl_start idlec 80 25 "$CHECK --idle"
sleep 0.3
tl_keys idlec C-c
tl_expect_eq "Ctrl-C before drawing: status" "$(tl_wait_exit idlec)" 130
tl_expect_restored idlec

# A beep rings the bell of a terminal that has no speaker.
tl_start beep 80 25 "$CHECK --beep"
tl_wait_text beep "TERMINAL CHECK"
tl_expect_eq "no bell before a beep" "$(tl_bell_rung beep)" 0
tl_keys beep x
tl_wait_text beep "COUNT 1"
tl_expect_eq "bell after a beep" "$(tl_bell_rung beep)" 1
tl_keys beep q
tl_wait_exit beep > /dev/null

# --- refusals: one line, non-zero status, nothing drawn -------------------------------------
refusal_in_pane() {  # refusal_in_pane NAME COLS ROWS WANT
  tl_start "$1" "$2" "$3" "$CHECK"
  tl_expect_eq "$2 x $3: status" "$(tl_wait_exit "$1")" 1
  # The line may wrap in a narrow pane: everything after TL-BEFORE, joined, is the line.
  tl_expect_eq "$2 x $3: the one line and nothing else" \
    "$(tl_capture "$1" | sed '/^$/d' | tail -n +2 | tr -d '\n')" "$4"
  tl_expect_restored "$1"
}
refusal_in_pane small 79 24 "terminal_check: needs a terminal of at least 80 x 25 (this one is 79 x 24)"
refusal_in_pane narrow 79 25 "terminal_check: needs a terminal of at least 80 x 25 (this one is 79 x 25)"
refusal_in_pane low 80 24 "terminal_check: needs a terminal of at least 80 x 25 (this one is 80 x 24)"
TL_TERM=no-such-terminal refusal_in_pane unknown 80 25 \
  "terminal_check: needs a terminal of at least 80 x 25 (terminal type \"no-such-terminal\" is unknown)"
TL_TERM=dumb refusal_in_pane dumb 80 25 \
  "terminal_check: needs a terminal of at least 80 x 25 (terminal type \"dumb\" cannot address the cursor)"

out="$("$CHECK" < /dev/null 2> "$TL_DIR/notty.err")"
status=$?
tl_expect_eq "no terminal: status" "$status" 1
tl_expect_eq "no terminal: nothing on stdout" "$out" ""
tl_expect_eq "no terminal: the line" "$(cat "$TL_DIR/notty.err")" \
  "terminal_check: needs a terminal of at least 80 x 25 (stdin/stdout is not a terminal)"

tl_finish
