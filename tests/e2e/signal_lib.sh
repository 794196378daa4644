# Helpers for the signal tests: a run of a tool brought to one of its waits, a signal sent
# there, and the checks that must hold after it: status 128 + signal, the terminal given back,
# the records whole, nothing half-written beside them. Source after tmux_lib.sh and tl_init.

# sl_signal_number NAME: INT 2, TERM 15, HUP 1.
sl_signal_number() { kill -l "$1"; }

# sl_wait_for CASE TEXT: waits until TEXT is on screen (10 s at most).
sl_wait_for() { tl_wait_text "$1" "$2" 10; }

# sl_record_whole CASE PATH LINES: PATH is a DOS text record of LINES lines, the second a
# number.
sl_record_whole() {
  local text
  [ -f "$2" ] || { tl_report "$1: $2 is missing"; return; }
  text="$(od -An -c < "$2" | tr -d ' \n')"
  local re='^[^\\]+\\r\\n[0-9]+\\r\\n'
  [ "$3" -eq 3 ] && re+='[AD][AD]\\r\\n'
  re+='$'
  [[ "$text" =~ $re ]] || tl_report "$1: record $2 is not whole: $text"
}

# sl_after CASE SIGNAL DIR: the checks after the signal.
sl_after() {
  local name="$1" sig="$2" dir="$3" status
  status="$(tl_wait_exit "$name" 10)"
  tl_expect_eq "$name: exit status" "$status" "$((128 + $(sl_signal_number "$sig")))"
  tl_expect_restored "$name"
  local left
  left="$(find "$dir" -maxdepth 1 \( -name '*.new' -o -name '*.tmp' \) | head -n 1)"
  [ -z "$left" ] || tl_report "$name: $left left behind"
  tl_tmux kill-session -t "$name" 2> /dev/null
}

# sl_trace_end CASE TRACE LEDS: the simulated link's LED trace after the run. LEDS "none":
# no LED state was written (no trace, or an empty one). Otherwise the trace ends with the
# user's lock LEDs LEDS written back and the line "# restored leds LEDS".
sl_trace_end() {
  local name="$1" trace="$2" leds="$3"
  if [ "$leds" = none ]; then
    [ -s "$trace" ] && tl_report "$name: LED states written before any transfer: $(head -n 1 "$trace")"
    return 0
  fi
  [ -s "$trace" ] || { tl_report "$name: no LED trace in $trace"; return; }
  local last write
  last="$(tail -n 1 "$trace")"
  write="$(tail -n 2 "$trace" | head -n 1)"
  tl_expect_eq "$name: last trace line" "$last" "# restored leds $leds"
  [[ "$write" =~ ^[0-9]+\ (kbc|bios)\ $leds$ ]] \
    || tl_report "$name: the write before the restore line is \"$write\", not the LEDs $leds"
}

# sl_dos_stamp FILE: the packed DOS date and time of FILE's modification time, local time.
sl_dos_stamp() {
  local y m d H M S
  read -r y m d H M S <<< "$(date -r "$1" '+%Y %-m %-d %-H %-M %-S')"
  echo $(( ((y - 1980) << 25) | (m << 21) | (d << 16) | (H << 11) | (M << 5) | (S / 2) ))
}

# sl_point CASE DIR COMMAND SIGNAL TEXT [KEYS...]: starts COMMAND in DIR, waits for TEXT,
# sends KEYS first when given (one at a time, each once TEXT is there), then the signal.
sl_point() {
  local name="$1" dir="$2" cmd="$3" sig="$4" text="$5"
  shift 5
  TL_CWD="$dir" tl_start "$name" 80 25 "$cmd 2> '$dir/stderr'"
  local step
  for step in "$@"; do
    tl_wait_text "$name" "${step%%|*}" 10
    sleep 0.3
    tl_keys "$name" "${step#*|}"
  done
  tl_wait_text "$name" "$text" 15
  sleep 0.2
  tl_signal "$name" "$sig"
}
