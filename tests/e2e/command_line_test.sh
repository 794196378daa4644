#!/usr/bin/env bash
# Both programs' command lines from outside: --help and --version answer without a terminal;
# a misspelt option or a value an option does not take ends with one line on stderr and
# status 2 before any terminal is touched (also when there is one: nothing is drawn); the
# generated bash completion offers what --help lists.
set -u
set -f  # the cases below are split into words, and "-?" is no pattern
BUILD="${1:?usage: command_line_test.sh BUILD_DIR}"
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/tmux_lib.sh"
tl_init

K7R="$BUILD/stick/k7rload"
SVQ="$BUILD/throttle/svqload"
for p in "$K7R" "$SVQ" "$BUILD/packaging/completions/k7rload"; do
  [ -e "$p" ] || tl_fail "missing $p (build everything first)"
done
cp "$HERE/../../examples/JET1.K7R" "$HERE/../../examples/FLIGHT.M7R" "$TL_DIR/"

# run PROGRAM ARGS...: no terminal at all; sets status, out, err.
run() {
  out=$(cd "$TL_DIR" && "$@" < /dev/null 2> "$TL_DIR/err")
  status=$?
  err=$(cat "$TL_DIR/err")
}

for prog in "$K7R" "$SVQ"; do
  name=$(basename "$prog")
  for help in --help -h '-?'; do
    run "$prog" JET1 "$help"
    tl_expect_eq "$name $help status" "$status" 0
    tl_expect_eq "$name $help first line" "$(head -n 1 <<< "$out")" "Usage: $name FILE $(
      [ "$name" = k7rload ] && echo '[Q] [1]' || echo '[ANY]') [OPTION]..."
    tl_expect_eq "$name $help stderr" "$err" ""
  done
  run "$prog" --version
  tl_expect_eq "$name --version status" "$status" 0
  screens=$([ "$name" = k7rload ] && echo 3.10 || echo 6.00)
  [[ $out =~ ^$name\ [0-9]+\.[0-9]+\.[0-9]+\ \(the\ screens\ show\ v$screens\)$ ]] \
    || tl_fail "$name --version: $out"

  while IFS='|' read -r args line; do
    # shellcheck disable=SC2086
    run "$prog" $args
    tl_expect_eq "$name $args status" "$status" 2
    tl_expect_eq "$name $args stderr" "$err" "$name: $line"
    tl_expect_eq "$name $args stdout" "$out" ""
  done << 'CASES'
JET1 --lnk=sim|unknown option --lnk; did you mean --link?
--link=evdv:/dev/input/event0 JET1|--link takes sim, evdev[:DEVICE], console[:TTY], serio[:serioN] or hidraw[:/dev/hidrawN], not "evdv:/dev/input/event0"; did you mean evdev?
JET1 --sim-answer=bakspace --link=sim|--sim-answer takes enter, backspace or none, not "bakspace"; did you mean backspace?
--compile JET1 --output|--output needs a value (FILE)
--compile=1 JET1|--compile takes no value
CASES
done

# With a real terminal the refusal still comes before the first screen: the pane keeps only
# what was there and the one line, the screen mode is never entered.
tl_start bad 80 25 "'$K7R' JET1 --lnk=sim --sim-out=received.bin"
tl_expect_eq "in a terminal: status" "$(tl_wait_exit bad)" 2
tl_expect_eq "in a terminal: screen" "$(tl_capture bad | sed '/^$/d')" \
  "TL-BEFORE
k7rload: unknown option --lnk; did you mean --link?"
[ -e "$TL_DIR/received.bin" ] && tl_fail "a refused command line reached the link"
tl_expect_eq "in a terminal: mode" "$(tl_alternate_screen bad)" 0
tl_expect_restored bad

# A named device that is no LED device is refused when the link opens, before the first
# screen, with what to do; the run never reaches step 1. (The pane wraps the line at 80
# columns, so the spaces are left out of the comparison.)
for link in evdev console; do
  tl_start "bad$link" 80 25 "'$K7R' JET1 --link=$link:/dev/null"
  tl_expect_eq "$link:/dev/null: status" "$(tl_wait_exit "bad$link")" 1
  what=$([ $link = evdev ] && echo "not an input device with lock LEDs; name the event device of a keyboard with LEDs (--check lists them)" || echo "not a virtual console; name a virtual console, such as /dev/tty0")
  tl_expect_eq "$link:/dev/null: screen" "$(tl_capture "bad$link" | tr -d '\n ')" \
    "$(tr -d ' ' <<< "TL-BEFOREk7rload: $link /dev/null: $what; use --link=sim to try without a controller.")"
  tl_expect_restored "bad$link"
done

# The completion offers the options --help lists, and each option's values.
complete_words() {
  local script="$1"
  shift
  bash --norc --noprofile -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    "_${COMP_WORDS[0]}"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$script" "$@" 2> /dev/null | sort | tr '\n' ' '
}
for name in k7rload svqload; do
  script="$BUILD/packaging/completions/$name"
  prog=$([ "$name" = k7rload ] && echo "$K7R" || echo "$SVQ")
  listed=$("$prog" --help | sed -n '/^Options/,/^$/p' | sed -n 's/^  \(-h, -?, \)\{0,1\}\(--[a-z-]*=\{0,1\}\).*/\2/p' | sort | tr '\n' ' ')
  tl_expect_eq "$name completion of --" "$(complete_words "$script" "$name" --)" "$listed"
done
script="$BUILD/packaging/completions/k7rload"
tl_expect_eq "completion --lin" "$(complete_words "$script" k7rload --lin)" "--link= "
tl_expect_eq "completion --link = (word break)" "$(complete_words "$script" k7rload --link = "")" \
  "console evdev hidraw serio sim "
tl_expect_eq "completion --sim-answer=b (no word break)" \
  "$(complete_words "$script" k7rload --sim-answer=b)" "--sim-answer=backspace "
tl_expect_eq "completion --sim-leds 7" "$(complete_words "$script" k7rload --sim-leds 7)" "7 "
tl_expect_eq "completion of svqload --memory" \
  "$(complete_words "$BUILD/packaging/completions/svqload" svqload --memory = 2)" "256 "

# FILE completes to the language's sources in any case and to directories, nothing else; an
# event device follows "evdev:", with or without ':' breaking the word.
files="$(mktemp -d)"
mkdir "$files/games"
touch "$files/JET1.K7R" "$files/heli.k7r" "$files/JET1.ADV" "$files/notes.txt"
tl_expect_eq "k7rload FILE completion" "$(cd "$files" && complete_words "$script" k7rload "")" \
  "JET1.K7R games heli.k7r "
tl_expect_eq "svqload FILE completion" \
  "$(cd "$files" && complete_words "$BUILD/packaging/completions/svqload" svqload "")" "JET1.ADV games "
rm -rf "$files"
# (complete_words prints one blank for no word at all: a machine without event devices.)
events="$(compgen -G '/dev/input/event*' | sort | tr '\n' ' ')"
tl_expect_eq "completion --link=evdev:" "$(complete_words "$script" k7rload --link=evdev:)" \
  "$(for e in $events; do printf '%s ' "--link=evdev:$e"; done; [ -n "$events" ] || printf ' ')"
tl_expect_eq "completion --link = evdev : (word breaks)" \
  "$(complete_words "$script" k7rload --link = evdev : "")" "${events:- }"

tl_finish
