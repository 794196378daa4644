# Helpers for end-to-end tests that run a program in a real terminal: a detached tmux pane of
# a chosen size on a private server, keys sent to it, the screen read back (text and colours),
# the exit status and the terminal's mode after the program ended.
#
#   source "$(dirname "$0")/tmux_lib.sh"
#   tl_init                                   # private server, work dir $TL_DIR, cleanup trap
#   tl_start main 80 25 "$BUILD/stick/k7rload JET1.K7R"
#   tl_wait_text main "DOWNLOADING INSTRUCTIONS"
#   tl_keys main Enter
#   tl_expect_eq "title" "$(tl_at main 17 2 43)" "Corvane VELK Compile/Download Utility v3.10"
#   tl_expect_eq "status" "$(tl_wait_exit main)" 0
#   tl_expect_restored main
#
# The program runs in the pane under bash, with TERM (default tmux-256color) and LANG (default
# C.UTF-8) set from the TL_TERM and TL_LANG variables, in the directory TL_CWD (default
# $TL_DIR). Before it starts the pane shows the line "TL-BEFORE"; after it ends the wrapper
# records the status and `stty -a` and keeps the pane open, so the screen left behind can be
# read too. Every function that fails prints why, dumps the pane and exits 1.

TL_SOCKET=""
TL_DIR=""
TL_FAILURES=0

tl_init() {
  command -v tmux > /dev/null || { echo "tmux is not installed" >&2; exit 1; }
  TL_SOCKET="loaders-e2e-$$-$RANDOM"
  TL_DIR="$(mktemp -d "${TMPDIR:-/tmp}/loaders-e2e.XXXXXX")"
  trap tl_cleanup EXIT
}

tl_cleanup() {
  [ -n "$TL_SOCKET" ] && tmux -L "$TL_SOCKET" kill-server 2> /dev/null
  [ -n "$TL_DIR" ] && rm -rf "$TL_DIR"
  return 0
}

tl_tmux() { tmux -u -L "$TL_SOCKET" -f /dev/null "$@"; }

# tl_start NAME COLS ROWS COMMAND: COMMAND is shell text, run in a new pane of that size.
tl_start() {
  local name="$1" cols="$2" rows="$3" cmd="$4"
  local cwd="${TL_CWD:-$TL_DIR}"
  rm -f "$TL_DIR/$name.exit" "$TL_DIR/$name.stty" "$TL_DIR/$name.pid"
  cat > "$TL_DIR/$name.run" << EOF
cd '$cwd' || exit 99
export TERM='${TL_TERM:-tmux-256color}' LANG='${TL_LANG:-C.UTF-8}' LC_ALL=
echo TL-BEFORE
$cmd
echo "EXIT:\$?" > '$TL_DIR/$name.exit.tmp'
stty -a > '$TL_DIR/$name.stty' 2>&1
mv '$TL_DIR/$name.exit.tmp' '$TL_DIR/$name.exit'
exec sleep 3600
EOF
  tl_tmux new-session -d -s "$name" -x "$cols" -y "$rows" "bash --norc --noprofile '$TL_DIR/$name.run'" \
    || tl_fail "$name: tmux could not start the pane"
  tl_tmux set-option -t "$name" -g status off > /dev/null
  tl_tmux resize-window -t "$name" -x "$cols" -y "$rows" 2> /dev/null
  return 0
}

tl_keys() { local name="$1"; shift; tl_tmux send-keys -t "$name" "$@"; }
# Literal text, character by character.
tl_type() { tl_tmux send-keys -t "$1" -l "$2"; }
# Raw bytes in hex: tl_hex NAME 1b 4f 4d
tl_hex() { local name="$1"; shift; tl_tmux send-keys -t "$name" -H "$@"; }

tl_capture() { tl_tmux capture-pane -p -t "$1"; }
# With the colours as SGR escape sequences.
tl_capture_colour() { tl_tmux capture-pane -p -e -t "$1"; }

# tl_row NAME ROW: row ROW (from 1) of the pane, as text.
tl_row() { tl_tmux capture-pane -p -t "$1" -S "$(($2 - 1))" -E "$(($2 - 1))"; }

# tl_at NAME COL ROW LEN: LEN characters from (COL, ROW), both from 1.
tl_at() {
  local line
  line="$(tl_row "$1" "$3")"
  line="$line$(printf '%*s' "$(($2 + $4))" '')"
  printf '%s' "${line:$(($2 - 1)):$4}"
}

# tl_colour_at NAME COL ROW: the colours of one cell as "FG BG" in SGR numbers (30-37, 90-97,
# 38;5;N for the foreground, 40-47, 100-107, 48;5;N for the paper, "default" where none is
# set), followed by " bold" when bold.
tl_colour_at() {
  local name="$1" col="$2" row="$3" line
  line="$(tl_tmux capture-pane -p -e -t "$name" -S "$((row - 1))" -E "$((row - 1))")"
  local fg=default bg=default bold="" i=0 n=0 c params p
  local esc=$'\e' so=$'\x0e' si=$'\x0f'
  while [ "$i" -lt "${#line}" ]; do
    c="${line:$i:1}"
    # Line-drawing set on and off: no cells of their own.
    if [ "$c" = "$so" ] || [ "$c" = "$si" ]; then
      i=$((i + 1))
      continue
    fi
    if [ "$c" = "$esc" ] && [ "${line:$((i + 1)):1}" = "[" ]; then
      params=""
      i=$((i + 2))
      while [ "$i" -lt "${#line}" ] && [[ "${line:$i:1}" =~ [0-9\;] ]]; do
        params+="${line:$i:1}"
        i=$((i + 1))
      done
      local final="${line:$i:1}"
      i=$((i + 1))
      [ "$final" = "m" ] || continue
      local -a ps
      IFS=';' read -r -a ps <<< "${params:-0}"
      local k=0
      while [ "$k" -lt "${#ps[@]}" ]; do
        p="${ps[$k]:-0}"
        case "$p" in
          0) fg=default bg=default bold="" ;;
          1) bold=" bold" ;;
          22) bold="" ;;
          3[0-7] | 9[0-7]) fg="$p" ;;
          39) fg=default ;;
          4[0-7] | 10[0-7]) bg="$p" ;;
          49) bg=default ;;
          38) fg="38;5;${ps[$((k + 2))]}"; k=$((k + 2)) ;;
          48) bg="48;5;${ps[$((k + 2))]}"; k=$((k + 2)) ;;
        esac
        k=$((k + 1))
      done
      continue
    fi
    n=$((n + 1))
    if [ "$n" -eq "$col" ]; then
      printf '%s %s%s' "$fg" "$bg" "$bold"
      return 0
    fi
    i=$((i + 1))
  done
  # Past the last character written: trailing blanks in the colours last set.
  printf '%s %s%s' "$fg" "$bg" "$bold"
}

# tl_row_raw NAME ROW: row ROW with its escape sequences; the line-drawing set shows as SO
# (\x0e) before and SI (\x0f) after its characters ("\x0elqqk\x0f" is a box top).
tl_row_raw() { tl_tmux capture-pane -p -e -t "$1" -S "$(($2 - 1))" -E "$(($2 - 1))"; }

# tl_wait_text NAME TEXT [SECONDS]: waits until TEXT is on screen.
tl_wait_text() {
  local name="$1" text="$2" limit="${3:-10}" waited=0
  while ! tl_capture "$name" | grep -qF -- "$text"; do
    sleep 0.05
    waited=$((waited + 1))
    [ "$waited" -ge $((limit * 20)) ] && tl_fail "$name: \"$text\" did not appear within ${limit}s"
  done
  return 0
}

# tl_wait_exit NAME [SECONDS]: waits for the program to end; prints its exit status.
tl_wait_exit() {
  local name="$1" limit="${2:-10}" waited=0
  while [ ! -f "$TL_DIR/$name.exit" ]; do
    sleep 0.05
    waited=$((waited + 1))
    [ "$waited" -ge $((limit * 20)) ] && tl_fail "$name: the program did not end within ${limit}s"
  done
  sed -n 's/^EXIT://p' "$TL_DIR/$name.exit"
}

# The pid of the program running in the pane (the wrapper shell's child).
tl_pid() {
  local shell_pid
  shell_pid="$(tl_tmux display -p -t "$1" '#{pane_pid}')"
  ps -o pid= --ppid "$shell_pid" | head -n 1 | tr -d ' '
}

# tl_signal NAME SIGNAL: sends SIGNAL (TERM, INT, HUP, ...) to the program in the pane.
tl_signal() {
  local pid
  pid="$(tl_pid "$1")"
  [ -n "$pid" ] || tl_fail "$1: no program running to signal"
  kill -s "$2" "$pid"
}

tl_stty() { cat "$TL_DIR/$1.stty"; }
tl_cursor_visible() { tl_tmux display -p -t "$1" '#{cursor_flag}'; }
tl_alternate_screen() { tl_tmux display -p -t "$1" '#{alternate_on}'; }
tl_bell_rung() { tl_tmux display -p -t "$1" '#{window_bell_flag}'; }

# After the program has ended: the terminal is back in its normal mode (line editing, echo),
# the cursor is visible and the full-screen mode is left.
tl_expect_restored() {
  local name="$1" mode
  mode="$(tl_stty "$name")"
  for flag in icanon echo isig icrnl ixon; do
    grep -qE "(^|[[:space:]])$flag([[:space:]]|$)" <<< "$mode" \
      || tl_report "$name: stty shows -$flag after the program ended"
  done
  tl_expect_eq "$name: cursor visible" "$(tl_cursor_visible "$name")" 1
  tl_expect_eq "$name: full-screen mode left" "$(tl_alternate_screen "$name")" 0
}

tl_report() {
  echo "FAIL: $*" >&2
  TL_FAILURES=$((TL_FAILURES + 1))
}

tl_expect_eq() {
  [ "$2" = "$3" ] && return 0
  tl_report "$1: got \"$2\", want \"$3\""
}

tl_fail() {
  echo "FAIL: $*" >&2
  local s
  for s in $(tl_tmux list-sessions -F '#{session_name}' 2> /dev/null); do
    echo "--- pane $s ---" >&2
    tl_capture "$s" >&2
  done
  exit 1
}

# Ends the script: status 1 when any expectation failed.
tl_finish() {
  if [ "$TL_FAILURES" -gt 0 ]; then
    echo "$TL_FAILURES expectation(s) failed" >&2
    exit 1
  fi
  echo "all passed"
}
