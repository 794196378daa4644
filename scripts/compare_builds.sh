#!/usr/bin/env bash
# Compares two builds of the tools by what a user sees, byte for byte: an old build (say, of
# main before a change that must not alter behaviour) and a new one.
#
#   scripts/compare_builds.sh OLD_K7RLOAD OLD_SVQLOAD NEW_K7RLOAD NEW_SVQLOAD
#
# 1. Compile-only mode: `--compile SRC [--memory 128|256] --output OUT` over every example,
#    every compile fuzz seed and saved finding (carved into source, macro files and CV.CFG or
#    memory choice by carve_tool, and also given whole when they hold NUL bytes) and a few
#    front-end cases (no name, missing file, bad options), and COMPARE_PROGRAMS (default 300)
#    random programs of each language from program_gen_tool (the differential tests' generator:
#    macros named like keys, chains, odd layouts). Each case runs in a fresh directory
#    per build; stdout, stderr, exit status and every file left in the directory must agree.
# 2. Screens: scripted runs in 80 x 25 tmux panes with --link=sim, the pane captured with its
#    colours at each prompt and wait point (after the awaited text is on screen and the screen
#    has stopped changing), then the exit status, stderr, the screen left behind, the terminal
#    mode, and the records and --sim-out images in the run's directory.
#
# Prints one line per case ("same" or "DIFFERENT: ..."), the differences of the first few
# cases, and a summary; exits 0 only when every case is the same.
#
# program_gen_tool likewise from $PROGRAM_GEN_TOOL, the build tree or fuzz/ of this checkout.
# carve_tool is taken from $CARVE_TOOL, else from the build tree of NEW_K7RLOAD (built there
# with ninja when missing), else compiled from fuzz/ of this checkout. The new programs get
# --diagnostics=original in compile-only mode when they take it (probed once), so a changed
# default diagnostic format can still be compared with the old text. COMPARE_JOBS (default 4)
# screen cases run at once; COMPARE_KEEP=1 keeps the work directory and says where it is.
set -u

if [ "$#" -ne 4 ]; then
  echo "usage: $0 OLD_K7RLOAD OLD_SVQLOAD NEW_K7RLOAD NEW_SVQLOAD" >&2
  exit 2
fi
absolute() { (cd "$(dirname "$1")" && echo "$(pwd)/$(basename "$1")"); }
OLD_K7R="$(absolute "$1")" OLD_SVQ="$(absolute "$2")"
NEW_K7R="$(absolute "$3")" NEW_SVQ="$(absolute "$4")"
for b in "$OLD_K7R" "$OLD_SVQ" "$NEW_K7R" "$NEW_SVQ"; do
  [ -x "$b" ] || { echo "$0: $b is not an executable" >&2; exit 2; }
done

REPO="$(cd "$(dirname "$0")/.." && pwd)"
EXAMPLES="$REPO/examples"
source "$REPO/tests/e2e/tmux_lib.sh"
tl_init
W="$TL_DIR"
compare_cleanup() {
  [ -n "$TL_SOCKET" ] && tl_tmux kill-server 2> /dev/null
  if [ "${COMPARE_KEEP:-0}" = 1 ]; then
    echo "work directory kept: $W"
  else
    rm -rf "$W"
  fi
}
trap compare_cleanup EXIT
START_SECONDS=$SECONDS

# All inputs get one modification time, so the date stamps in the records agree.
STAMP_DATE='2023-11-14 10:20:30'
# The packed DOS date and time of that moment, as the records hold it.
dos_stamp() {
  local y mo d h mi s
  read -r y mo d h mi s <<< "$(date -d "$STAMP_DATE" '+%Y %m %d %H %M %S')"
  echo $((((10#$y - 1980) << 25 | 10#$mo << 21 | 10#$d << 16) | (10#$h << 11 | 10#$mi << 5 | 10#$s / 2)))
}

# --- verdicts -------------------------------------------------------------------------------
CASES=0
DIFFERENT=0
SHOWN=0
SHOW_LIMIT=3
# verdict NAME DETAILFILE: DETAILFILE empty: same; else its first line says what differs and
# the rest is the difference, shown for the first SHOW_LIMIT cases.
verdict() {
  CASES=$((CASES + 1))
  if [ ! -s "$2" ]; then
    printf '%-44s same\n' "$1"
    return
  fi
  DIFFERENT=$((DIFFERENT + 1))
  printf '%-44s DIFFERENT: %s\n' "$1" "$(head -n 1 "$2")"
  if [ "$SHOWN" -lt "$SHOW_LIMIT" ]; then
    SHOWN=$((SHOWN + 1))
    # Escapes and the line-drawing shifts made visible, so a screen diff does not paint.
    tail -n +2 "$2" | head -n 60 | sed "s/\x1b/\\\\e/g; s/\x0e/\\\\x0e/g; s/\x0f/\\\\x0f/g; s/^/    | /"
  fi
}

# Text: no NUL bytes (control characters such as ESC are fine); an empty file too.
is_text() { [ ! -s "$1" ] || LC_ALL=C grep -qI '' "$1"; }

# diff_dirs OLD NEW: the differences of two directory trees, text shown as a diff, binary
# files as the first differing bytes; nothing when they agree.
diff_dirs() {
  local old="$1" new="$2" f
  diff <(cd "$old" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort) \
    <(cd "$new" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort) \
    | sed 's/^/files: /'
  while IFS= read -r f; do
    [ -f "$new/$f" ] || continue
    cmp -s "$old/$f" "$new/$f" && continue
    if is_text "$old/$f" && is_text "$new/$f"; then
      diff -u --label "old/$f" --label "new/$f" "$old/$f" "$new/$f"
    else
      echo "$f: $(stat -c %s "$old/$f") bytes old, $(stat -c %s "$new/$f") new; first differences" \
        "(offset from 1, old byte, new byte, in octal):"
      cmp -l "$old/$f" "$new/$f" 2>&1 | head -n 8 | sed "s|$old/||; s|$new/||"
    fi
  done < <(cd "$old" && find . -type f -printf '%P\n' | LC_ALL=C sort)
}

# What differs between two runs' directories, first line naming the files.
describe_difference() {  # OLD NEW
  local body names
  body="$(diff_dirs "$1" "$2")"
  [ -z "$body" ] && return
  names="$(diff -rq "$1" "$2" 2> /dev/null \
    | sed -E "s#^Files $1/([^ ]*) and .*#\1#; s#^Only in $1.*: #only old: #; s#^Only in $2.*: #only new: #" \
    | head -n 4 | tr '\n' ' ')"
  echo "${names% }"
  echo "$body"
}

# --- compile-only mode ----------------------------------------------------------------------
# The diagnostics flag for each build's programs, when they take it: same status and same
# stdout over a clean compile with it as without (a build that has it prints located errors
# without it).
probe_diagnostics() {  # PROGRAM SOURCE
  local d="$W/probe" a b
  rm -rf "$d" && mkdir -p "$d" && cp "$EXAMPLES"/* "$d/"
  a="$(cd "$d" && "$1" --compile "$2" 2>&1; echo "rc=$?")"
  b="$(cd "$d" && "$1" --compile "$2" --diagnostics=original 2>&1; echo "rc=$?")"
  [ "$a" = "$b" ] && echo "--diagnostics=original"
}
OLD_K7R_FLAGS="$(probe_diagnostics "$OLD_K7R" HELO.K7R)"
OLD_SVQ_FLAGS="$(probe_diagnostics "$OLD_SVQ" JET1.ADV)"
NEW_K7R_FLAGS="$(probe_diagnostics "$NEW_K7R" HELO.K7R)"
NEW_SVQ_FLAGS="$(probe_diagnostics "$NEW_SVQ" JET1.ADV)"

# find_carve_tool: prints the path of a carve_tool, or nothing.
find_carve_tool() {
  if [ -n "${CARVE_TOOL:-}" ]; then
    [ -x "$CARVE_TOOL" ] && echo "$CARVE_TOOL"
    return
  fi
  local dir
  dir="$(dirname "$NEW_K7R")"
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir="$(dirname "$dir")"; done
  if [ -f "$dir/CMakeCache.txt" ]; then
    local found
    found="$(find "$dir" -maxdepth 3 -name carve_tool -type f -perm -u+x | head -n 1)"
    if [ -z "$found" ] && [ -f "$dir/build.ninja" ] && ninja -C "$dir" -t query carve_tool > /dev/null 2>&1; then
      ninja -C "$dir" carve_tool > "$W/carve_tool.build.log" 2>&1
      found="$(find "$dir" -maxdepth 3 -name carve_tool -type f -perm -u+x | head -n 1)"
    fi
    [ -n "$found" ] && { echo "$found"; return; }
  fi
  if [ -f "$REPO/fuzz/carve_tool.cc" ] \
    && "${CXX:-c++}" -std=c++20 -O1 -I"$REPO" "$REPO/fuzz/carve_tool.cc" "$REPO/fuzz/carve.cc" \
      -o "$W/carve_tool" 2> "$W/carve_tool.build.log"; then
    echo "$W/carve_tool"
  fi
}
CARVE="$(find_carve_tool)"

# program_gen_tool (the differential tests' random programs): from $PROGRAM_GEN_TOOL, the build
# tree of NEW_K7RLOAD, or compiled here from its one source.
find_program_gen_tool() {
  if [ -n "${PROGRAM_GEN_TOOL:-}" ] && [ -x "$PROGRAM_GEN_TOOL" ]; then
    echo "$PROGRAM_GEN_TOOL"
    return
  fi
  local dir found
  dir="$(dirname "$(dirname "$NEW_K7R")")"
  found="$(find "$dir" -maxdepth 3 -name program_gen_tool -type f -perm -u+x | head -n 1)"
  if [ -n "$found" ]; then
    echo "$found"
    return
  fi
  if [ -f "$REPO/fuzz/program_gen_tool.cc" ] \
    && "${CXX:-c++}" -std=c++20 -O1 -I"$REPO" "$REPO/fuzz/program_gen_tool.cc" \
      -o "$W/program_gen_tool" 2> "$W/program_gen_tool.build.log"; then
    echo "$W/program_gen_tool"
  fi
}
PROGRAM_GEN="$(find_program_gen_tool)"

COMPILE_CASES="$W/compile-cases"
: > "$COMPILE_CASES"
# add_compile NAME TOOL SRCDIR ARGS...: one compile-only run, in a copy of SRCDIR, over the
# arguments after --compile (--output OUT.BIN is added unless ARGS say NOOUT first).
add_compile() {
  local name="$1" tool="$2" src="$3"
  shift 3
  printf '%s\t%s\t%s' "$name" "$tool" "$src" >> "$COMPILE_CASES"
  [ "$#" -gt 0 ] && printf '\t%q' "$@" >> "$COMPILE_CASES"
  printf '\n' >> "$COMPILE_CASES"
}

# run_compile_side ID SRCDIR SIDE PROGRAM FLAGS ARGS...
run_compile_side() {
  local name="$1" src="$2" side="$3" prog="$4" flags="$5"
  shift 5
  local d="$W/compile/$name/$side"
  mkdir -p "$d"
  cp -rp "$src"/. "$d/"
  local -a args=(--compile)
  if [ "${1:-}" = NOOUT ]; then
    shift
    args+=("$@")
  else
    args+=("$@" --output OUT.BIN)
  fi
  # shellcheck disable=SC2086  # FLAGS is one optional word
  (cd "$d" && timeout 20 "$prog" "${args[@]}" $flags > "../$side.stdout" 2> "../$side.stderr")
  echo "$?" > "$W/compile/$name/$side.status"
}

run_compile_cases() {
  local label name tool src rest id=0
  while IFS=$'\t' read -r label tool src rest; do
    local -a args
    eval "args=($rest)"
    id=$((id + 1))
    name="$id"
    local oldp newp oldflags flags
    if [ "$tool" = k7r ]; then
      oldp="$OLD_K7R" newp="$NEW_K7R" oldflags="$OLD_K7R_FLAGS" flags="$NEW_K7R_FLAGS"
    else
      oldp="$OLD_SVQ" newp="$NEW_SVQ" oldflags="$OLD_SVQ_FLAGS" flags="$NEW_SVQ_FLAGS"
    fi
    run_compile_side "$name" "$src" old "$oldp" "$oldflags" "${args[@]}"
    run_compile_side "$name" "$src" new "$newp" "$flags" "${args[@]}"
    local c="$W/compile/$name" detail="$W/compile/$name.detail" what=""
    : > "$detail.body"
    for part in status stdout stderr; do
      if ! cmp -s "$c/old.$part" "$c/new.$part"; then
        what+="$part "
        diff -u --label "old $part" --label "new $part" "$c/old.$part" "$c/new.$part" >> "$detail.body"
      fi
    done
    local files
    files="$(describe_difference "$c/old" "$c/new")"
    if [ -n "$files" ]; then
      what+="files ($(head -n 1 <<< "$files")) "
      tail -n +2 <<< "$files" >> "$detail.body"
    fi
    if [ -n "$what" ]; then
      { echo "${what% }"; echo "args: --compile ${args[*]}"; cat "$detail.body"; } > "$detail"
    else
      : > "$detail"
    fi
    verdict "compile $label" "$detail"
  done < "$COMPILE_CASES"
}

# The inputs of the compile cases, each in its own directory.
IN="$W/inputs"
mkdir -p "$IN/examples"
cp "$EXAMPLES"/* "$IN/examples/"
touch -d "$STAMP_DATE" "$IN/examples"/*

for f in "$IN"/examples/*.K7R; do
  add_compile "example $(basename "$f")" k7r "$IN/examples" "$(basename "$f")"
done
for f in "$IN"/examples/*.ADV; do
  b="$(basename "$f")"
  add_compile "example $b" svq "$IN/examples" "$b"
  add_compile "example $b 128" svq "$IN/examples" "$b" --memory 128
  add_compile "example $b 256" svq "$IN/examples" "$b" --memory 256
done

# Fuzz seeds and findings: the stick's carry a CV.CFG, the throttle's a memory choice ("2...":
# 256 bytes); the throttle's run with every memory choice, the carved one among them.
CARVE_NOTE=""
[ -z "$CARVE" ] && CARVE_NOTE="no carve_tool: fuzz inputs given whole only"
n=0
for f in "$REPO"/fuzz/seeds/stick_compile_fuzz/* "$REPO"/fuzz/regressions/*stick*compile*/* \
  "$REPO"/fuzz/seeds/throttle_compile_fuzz/* "$REPO"/fuzz/regressions/*throttle*compile*/*; do
  [ -f "$f" ] || continue
  n=$((n + 1))
  kind="$(basename "$(dirname "$f")")"
  case "$kind" in
    stick*) tool=k7r ext=K7R macro=M7R extra=CV.CFG ;;
    *) tool=svq ext=ADV macro=MDF extra=MEMORY ;;
  esac
  label="$(basename "$(dirname "$(dirname "$f")")")/$kind/$(basename "$f")"
  label="${label#fuzz/}"
  whole=yes
  if [ -n "$CARVE" ]; then
    d="$IN/carved$n"
    mkdir -p "$d"
    "$CARVE" "$f" "$d" "FUZZ.$ext" "$macro" "$extra" || echo "carve_tool failed on $f" >&2
    rm -f "$d/MEMORY"  # only the choice below reads it
    touch -d "$STAMP_DATE" "$d"/*
    if [ "$tool" = k7r ]; then
      add_compile "$label" k7r "$d" "FUZZ.$ext"
    else
      add_compile "$label" svq "$d" "FUZZ.$ext"
      add_compile "$label 128" svq "$d" "FUZZ.$ext" --memory 128
      add_compile "$label 256" svq "$d" "FUZZ.$ext" --memory 256
    fi
    # Given whole only when that is another input: with its NUL bytes.
    tr -d '\000' < "$f" | cmp -s - "$f" && whole=no
  fi
  if [ "$whole" = yes ]; then
    d="$IN/whole$n"
    mkdir -p "$d"
    cp "$f" "$d/WHOLE.$ext"
    touch -d "$STAMP_DATE" "$d"/*
    add_compile "$label whole" "$tool" "$d" "WHOLE.$ext"
    [ "$tool" = svq ] && add_compile "$label whole 128" svq "$d" "WHOLE.$ext" --memory 128
  fi
done

# Random programs of both languages (COMPARE_PROGRAMS of each, 300 by default): macros named
# like keys, keywords and numbers, chains, blanks, line ends, long lines. The examples and fuzz
# seeds name no macro after a key; these do.
GEN_NOTE=""
if [ -n "$PROGRAM_GEN" ]; then
  "$PROGRAM_GEN" stick 20261221 "${COMPARE_PROGRAMS:-300}" "$IN/generated-stick"
  "$PROGRAM_GEN" throttle 20261221 "${COMPARE_PROGRAMS:-300}" "$IN/generated-throttle"
  for d in "$IN"/generated-stick/* "$IN"/generated-throttle/*; do
    touch -d "$STAMP_DATE" "$d"/*
    src="$(cd "$d" && ls P* | head -n 1)"
    case "$src" in
      *.K7R) add_compile "generated $(basename "$d") $src" k7r "$d" "$src" ;;
      *)
        add_compile "generated $(basename "$d") $src 128" svq "$d" "$src" --memory 128
        add_compile "generated $(basename "$d") $src 256" svq "$d" "$src" --memory 256
        ;;
    esac
  done
else
  GEN_NOTE="no program_gen_tool: no generated programs"
fi

# The front end: names, options, files that are not what they should be.
F="$IN/front"
mkdir -p "$F" "$F/DIR.K7R" "$F/DIR.ADV"
cp "$EXAMPLES"/* "$F/"
cp "$EXAMPLES/HELO.K7R" "$F/lower.k7r"
cp "$EXAMPLES/RACER.ADV" "$F/lower.adv"
printf 'BTN S1 FOO BAR BAZ\r\nNONSENSE\r\n' > "$F/BAD.K7R"
printf 'MDEF NOSUCH\r\nBTN S1 a\r\n' > "$F/NOMAC.K7R"
printf 'GAME 1\r\nKEY 1 NOSUCHKEY\r\n(((\r\n' > "$F/BAD.ADV"
printf 'MDEF NOSUCH\r\n' > "$F/NOMAC.ADV"
touch -d "$STAMP_DATE" "$F"/* 
for t in k7r:K7R svq:ADV; do
  tool="${t%%:*}" ext="${t#*:}"
  add_compile "$tool front: no name" "$tool" "$F" NOOUT
  add_compile "$tool front: missing file" "$tool" "$F" NOPE
  add_compile "$tool front: missing file.$ext" "$tool" "$F" "NOPE.$ext"
  add_compile "$tool front: lower case, no extension" "$tool" "$F" lower
  add_compile "$tool front: a directory" "$tool" "$F" DIR
  add_compile "$tool front: compile error" "$tool" "$F" "BAD.$ext"
  add_compile "$tool front: missing macro file" "$tool" "$F" "NOMAC.$ext"
  add_compile "$tool front: output dir missing" "$tool" "$F" NOOUT "BAD.$ext" --output NODIR/OUT.BIN
  add_compile "$tool front: empty output name" "$tool" "$F" NOOUT "BAD.$ext" --output ""
  add_compile "$tool front: options first" "$tool" "$F" NOOUT --output=OUT.BIN lower
  add_compile "$tool front: no output" "$tool" "$F" NOOUT lower
done
add_compile "k7r front: good source, output dir missing" k7r "$F" NOOUT HELO --output NODIR/OUT.BIN
add_compile "svq front: good source, output dir missing" svq "$F" NOOUT JET1 --output NODIR/OUT.BIN
add_compile "svq front: good source, empty output name" svq "$F" NOOUT JET1 --output ""
add_compile "svq front: memory 64" svq "$F" JET1 --memory 64
add_compile "svq front: memory empty" svq "$F" JET1 --memory=

echo "== compile-only mode (flags old: ${OLD_K7R_FLAGS:-none}/${OLD_SVQ_FLAGS:-none}, new: ${NEW_K7R_FLAGS:-none}/${NEW_SVQ_FLAGS:-none})"
[ -n "$CARVE_NOTE" ] && echo "note: $CARVE_NOTE"
[ -n "$GEN_NOTE" ] && echo "note: $GEN_NOTE"
run_compile_cases

# --- screens --------------------------------------------------------------------------------
# Inside a screen case (a subshell per build): SC_PANE, SC_OUT (captures and results),
# SC_WORK (the run's directory, examples copied in), K7R and SVQ (the programs). tl_fail
# ends the subshell with status 1 and its reason in the log.
SC_N=0
sc_run() {  # sc_run ARGS...: starts "PROGRAM ARGS" (shell text) in an 80 x 25 pane
  TL_CWD="$SC_WORK" tl_start "$SC_PANE" "${SC_COLS:-80}" "${SC_ROWS:-25}" "$* 2> '$SC_OUT/stderr'"
}
sc_screen() { tl_capture_colour "$SC_PANE"; }
# sc_snap LABEL TEXT [SECONDS [GONE]]: waits for TEXT, then for the screen to stop changing,
# and keeps the screen with its colours. GONE (an extended regular expression) is what the next
# screen shows when the program does not wait for a key here: a capture that shows it came too
# late, and the case is run again.
sc_snap() {
  local label="$1" text="$2" limit="${3:-20}" gone="${4:-}" a b n=0
  tl_wait_text "$SC_PANE" "$text" "$limit"
  a="$(sc_screen)"
  while :; do
    sleep 0.1
    b="$(sc_screen)"
    [ "$a" = "$b" ] && break
    a="$b"
    n=$((n + 1))
    [ "$n" -ge 30 ] && break
  done
  SC_N=$((SC_N + 1))
  local file
  file="$SC_OUT/$(printf '%02d' "$SC_N")-$label.screen"
  echo "snap $label" >> "$SC_OUT/steps"
  if [ -n "$gone" ] && grep -qE -- "$gone" <<< "$b"; then
    echo "(captured too late: the screen had moved on)" > "$file"
    echo "LATE: the capture at $label came after the screen had moved on" >&2
    return 0
  fi
  printf '%s\n' "$b" > "$file"
}
sc_keys() { tl_keys "$SC_PANE" "$@"; echo "keys $*" >> "$SC_OUT/steps"; }
# sc_press KEY: a key the program is waiting for; sent again until the screen changes (a box
# drops the keys typed while its alert sounds).
sc_press() {
  local key="$1" before now try
  echo "press $key" >> "$SC_OUT/steps"
  before="$(sc_screen)"
  for try in 1 2 3 4 5 6 7 8; do
    tl_keys "$SC_PANE" "$key"
    for _ in $(seq 12); do
      sleep 0.05
      now="$(sc_screen)"
      if [ "$now" != "$before" ]; then
        [ "$try" -gt 1 ] && echo "$key sent $try times" >&2
        return 0
      fi
    done
  done
  tl_fail "$SC_PANE: $key changed nothing on the screen"
}
# sc_end: after the program ended: its status, the screen it left, the terminal's mode.
sc_end() {
  local status
  status="$(tl_wait_exit "$SC_PANE" 20)"
  echo "$status" > "$SC_OUT/status"
  sc_screen > "$SC_OUT/after.screen"
  tl_stty "$SC_PANE" > "$SC_OUT/stty"
  echo "cursor $(tl_cursor_visible "$SC_PANE") alternate $(tl_alternate_screen "$SC_PANE")" > "$SC_OUT/terminal"
  echo "end" >> "$SC_OUT/steps"
}

# What follows step 2 and step 3 by itself when the simulated controller answers.
GONE_STEP2="FILE TRANSFER IN PROGRESS|COMPILER ERROR"
GONE_STEP3="Press Any Key to Continue"

k7r_records() {  # the records after a whole JET1 run
  printf 'JET1.K7R\r\n%s\r\n' "$(dos_stamp)" > "$SC_WORK/K7RLOAD.DAT"
  printf 'K7RSETUP.ADV\r\n10000\r\nDD\r\n' > "$SC_WORK/SVQLOAD.DAT"
}

screen_k7r_jet1() {
  sc_run "'$K7R' JET1 --link=sim --sim-out=SIM.BIN"
  sc_snap step1 "press ENTER."
  sc_keys BSpace
  sc_press Enter
  sc_snap step2 "clear the VELK buffer." 20 "$GONE_STEP2"
  sc_snap step3 "Transfer is complete." 30 "$GONE_STEP3"
  sc_snap result "Press Any Key to Continue"
  sc_press Space
  sc_snap setup-question "Do You Wish to Download It Now"
  sc_keys x
  sc_press y
  sc_snap setup-step1 "Red ZRK Mode Switch in the ANALOG"
  sc_press Enter
  sc_snap setup-step2 "clear the ZRK buffer." 20 "$GONE_STEP2"
  sc_snap setup-step3 "Pull the throttle all the way back" 30 "$GONE_STEP3"
  sc_snap setup-result "Successfully Downloaded"
  sc_press Space
  sc_end
}
screen_k7r_helo() {
  sc_run "'$K7R' helo --link=sim --sim-out=SIM.BIN"
  sc_snap step1 "press ENTER."
  sc_press Enter
  sc_snap step2 "clear the VELK buffer." 20 "$GONE_STEP2"
  sc_snap step3 "Transfer is complete." 30 "$GONE_STEP3"
  sc_snap result "Press Any Key to Continue"
  sc_press Space
  sc_end
}
screen_k7r_error() {
  printf 'BTN S1 FOO BAR BAZ\r\nNONSENSE\r\n' > "$SC_WORK/BAD.K7R"
  sc_run "'$K7R' BAD --link=sim --sim-out=SIM.BIN"
  sc_snap step1 "press ENTER."
  sc_press Enter
  sc_snap step2 "clear the VELK buffer." 20 "$GONE_STEP2"
  sc_snap compiler-error "COMPILER ERROR" 20 "File Not Transferred"
  sc_snap step3 "File Not Transferred" 20 "$GONE_STEP3"
  sc_snap result "COMPILE/LOAD ERROR"
  sc_press Space
  sc_end
}
screen_k7r_again() {
  k7r_records
  sc_run "'$K7R' JET1 --link=sim --sim-out=SIM.BIN"
  sc_snap question "Download It Anyway"
  sc_keys Enter
  sc_press N
  sc_end
}
screen_k7r_missing() {
  sc_run "'$K7R' nope --link=sim"
  sc_snap result "Press Any Key to Continue"
  sc_press Space
  sc_end
}
screen_k7r_unknown_link() {
  sc_run "'$K7R' JET1 --link=carrier-pigeon"
  sc_end
}
svq_download() {  # the steps of a download that goes through
  sc_snap step1 "press ENTER."
  sc_keys BSpace
  sc_press Enter
  sc_snap step2 "clear the ZRK buffer." 20 "$GONE_STEP2"
  sc_snap step3 "Transfer is complete." 30 "$GONE_STEP3"
  sc_snap result "Press Any Key to Continue"
  sc_press Space
  sc_end
}
screen_svq_jet1_enter() {
  sc_run "'$SVQ' jet1 --link=sim --sim-out=SIM.BIN"
  svq_download
}
screen_svq_jet1_backspace() {
  sc_run "'$SVQ' JET1 --link=sim --sim-answer=backspace --sim-out=SIM.BIN"
  svq_download
}
screen_svq_carrier_256() {
  sc_run "'$SVQ' CARRIER --link=sim --sim-answer=backspace --sim-out=SIM.BIN"
  svq_download
}
screen_svq_carrier_128() {
  sc_run "'$SVQ' CARRIER --link=sim --sim-out=SIM.BIN"
  sc_snap step1 "press ENTER."
  sc_press Enter
  sc_snap step2 "clear the ZRK buffer." 20 "$GONE_STEP2"
  sc_snap compiler-error "COMPILER ERROR" 20 "File Not Transferred"
  sc_snap step3 "File Not Transferred" 20 "$GONE_STEP3"
  sc_snap result "COMPILE/LOAD ERROR"
  sc_press Enter
  sc_end
}
screen_svq_again() {
  printf 'JET1.ADV\r\n%s\r\nDD\r\n' "$(dos_stamp)" > "$SC_WORK/SVQLOAD.DAT"
  sc_run "'$SVQ' JET1 --link=sim --sim-out=SIM.BIN"
  sc_snap question "Download It Anyway"
  sc_keys x
  sc_press n
  sc_end
}
screen_svq_no_name() {
  rm -f "$SC_WORK"/*
  sc_run "'$SVQ' --link=sim"
  sc_snap result "Press Any Key to Continue"
  sc_press Enter
  sc_end
}
screen_svq_small_terminal() {
  SC_COLS=79 SC_ROWS=24 sc_run "'$SVQ' JET1 --link=sim"
  sc_end
}
SCREEN_CASES="k7r_jet1 k7r_helo k7r_error k7r_again k7r_missing k7r_unknown_link svq_jet1_enter
  svq_jet1_backspace svq_carrier_128 svq_carrier_256 svq_again svq_no_name svq_small_terminal"

# screen_side CASE SIDE K7R SVQ: one build through one case.
screen_side() {
  local case="$1" side="$2" base="$W/screens/$1"
  rm -rf "${base:?}/$side" "$base/$side.work"
  (
    SC_PANE="${case}_$side" SC_OUT="$base/$side" SC_WORK="$base/$side.work" K7R="$3" SVQ="$4"
    mkdir -p "$SC_OUT" "$SC_WORK"
    cp "$EXAMPLES"/* "$SC_WORK/"
    touch -d "$STAMP_DATE" "$SC_WORK"/*
    "screen_$case"
  ) > "$base/$side.log" 2>&1
  echo "$?" > "$base/$side.harness"
}

# screen_compare CASE: writes $W/screens/CASE.detail (empty: same); status 2 when a run
# stopped or came too late somewhere, so that running the case again may tell more.
screen_compare() {
  local case="$1" base="$W/screens/$1" detail="$W/screens/$1.detail" what="" body side trouble=0
  : > "$detail"
  for side in old new; do
    if [ "$(cat "$base/$side.harness")" != 0 ]; then
      what+="$side run stopped: $(grep -m 1 '^FAIL' "$base/$side.log" | cut -c7-) "
      trouble=1
    fi
    if grep -q '^LATE' "$base/$side.log"; then
      what+="$side: $(grep -m 1 '^LATE' "$base/$side.log" | cut -c7-) "
      trouble=1
    fi
  done
  body="$(describe_difference "$base/old" "$base/new")"
  [ -n "$body" ] && what+="results ($(head -n 1 <<< "$body")) "
  local files
  files="$(describe_difference "$base/old.work" "$base/new.work")"
  [ -n "$files" ] && what+="files ($(head -n 1 <<< "$files")) "
  if [ -n "$what" ]; then
    {
      echo "${what% }"
      tail -n +2 <<< "$body"
      tail -n +2 <<< "$files"
    } > "$detail"
    [ "$trouble" = 1 ] && return 2
    return 1
  fi
  return 0
}

echo "== screens in tmux"
mkdir -p "$W/screens"
# One server for all panes, started before the cases run side by side.
tl_tmux new-session -d -s keep -x 80 -y 25 "sleep 3600" || tl_fail "tmux could not start"
screen_case() {  # CASE: both builds through it side by side
  mkdir -p "$W/screens/$1"
  screen_side "$1" old "$OLD_K7R" "$OLD_SVQ" &
  screen_side "$1" new "$NEW_K7R" "$NEW_SVQ" &
  wait
}
JOBS="${COMPARE_JOBS:-4}"
running=()
for c in $SCREEN_CASES; do
  screen_case "$c" &
  running+=("$!")
  if [ "${#running[@]}" -ge "$JOBS" ]; then
    wait "${running[0]}"
    running=("${running[@]:1}")
  fi
done
wait
for c in $SCREEN_CASES; do
  screen_compare "$c"
  if [ "$?" = 2 ]; then
    # A run that stopped or captured too late is run again, alone; what the first run saw is
    # kept in the verdict when the second still differs.
    first="$(head -n 1 "$W/screens/$c.detail")"
    screen_case "$c"
    if ! screen_compare "$c"; then
      d="$W/screens/$c.detail"
      { echo "$(head -n 1 "$d") (first run: $first)"; tail -n +2 "$d"; } > "$d.new" && mv "$d.new" "$d"
    fi
  fi
  verdict "screen ${c//_/-}" "$W/screens/$c.detail"
done

echo "== $CASES cases, $((CASES - DIFFERENT)) same, $DIFFERENT different ($((SECONDS - START_SECONDS)) s)"
[ "$DIFFERENT" -eq 0 ]
