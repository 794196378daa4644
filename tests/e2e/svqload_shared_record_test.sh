#!/usr/bin/env bash
# svqload and k7rload share SVQLOAD.DAT: after svqload has downloaded JET1.ADV, a k7rload run
# of a ZRK stick program offers the throttle setup; once the setup is in, the record names
# K7RSETUP.ADV with its switch code, the next ZRK run of k7rload offers nothing, and the next
# svqload JET1 downloads without asking whether the file is already loaded.
set -u
BUILD="$(cd "${1:?usage: svqload_shared_record_test.sh BUILD_DIR}" && pwd)"
SVQ="$BUILD/throttle/svqload"
K7R="$BUILD/stick/k7rload"
for p in "$SVQ" "$K7R"; do [ -x "$p" ] || { echo "missing $p" >&2; exit 1; }; done
EXAMPLES="$(cd "$(dirname "$0")/../../examples" && pwd)"
source "$(dirname "$0")/tmux_lib.sh"
tl_init

cp "$EXAMPLES/JET1.ADV" "$EXAMPLES/FLIGHT.MDF" "$EXAMPLES/JET1.K7R" "$EXAMPLES/FLIGHT.M7R" "$TL_DIR/"
cd "$TL_DIR" || exit 1
grep -qi '^USE ZRK' JET1.K7R || { echo "JET1.K7R no longer uses the ZRK throttle" >&2; exit 1; }

record_lines() { tr -d '\r' < SVQLOAD.DAT | paste -sd '|'; }
stamp_of() {
  local y mo d h mi s
  read -r y mo d h mi s <<< "$(date -r "$1" '+%Y %m %d %H %M %S')"
  echo $(( ((10#$y - 1980) << 25 | 10#$mo << 21 | 10#$d << 16) | (10#$h << 11 | 10#$mi << 5 | 10#$s / 2) ))
}
touch -d '2024-03-02 08:15:00' JET1.ADV JET1.K7R
JET1_STAMP="$(stamp_of JET1.ADV)"

svqload_download() {  # svqload_download PANE: a run of svqload JET1 that goes through
  tl_start "$1" 80 25 "'$SVQ' JET1 --link=sim"
  tl_wait_text "$1" "1. To enter Download Mode"
  tl_expect_eq "$1: no ALREADY LOADED question" \
    "$(tl_capture "$1" | grep -c 'THE SPECIFIED ADV FILE IS ALREADY LOADED')" 0
  tl_keys "$1" Enter
  tl_wait_text "$1" "DOWNLOAD COMPLETE" 20
  sleep 0.3  # the result box drops keys typed before it stands
  tl_keys "$1" Space
  tl_expect_eq "$1: status" "$(tl_wait_exit "$1")" 0
}

# 1. svqload downloads JET1.ADV.
svqload_download svq1
tl_expect_eq "after svqload" "$(record_lines)" "JET1.ADV|$JET1_STAMP|DD"

# 2. k7rload with a ZRK program: the stick download, then the setup question, answered Y.
tl_start k7r1 80 25 "'$K7R' JET1 --link=sim"
tl_wait_text k7r1 "1. To enter Download Mode, place the VELK Base"
tl_keys k7r1 Enter
tl_wait_text k7r1 "DOWNLOAD COMPLETE" 30
sleep 0.3  # the result box drops keys typed before it stands
tl_keys k7r1 Space
tl_wait_text k7r1 "THE SVQ HAS NOT BEEN SET UP FOR VELK OPERATION" 10
tl_expect_eq "setup question" "$(tl_at k7r1 22 17 39)" "Do You Wish to Download It Now(Y or N)?"
tl_keys k7r1 y
tl_wait_text k7r1 "Red ZRK Mode Switch in the ANALOG"
tl_keys k7r1 Enter
tl_wait_text k7r1 "VELK Interface Program Successfully Downloaded" 20
sleep 0.3  # the result box drops keys typed before it stands
advice="$(tl_row k7r1 16 | sed 's/^[^A-Z]*//; s/ *[^A-Za-z]*$//')"
case "$advice" in
  "Set Both the RED Switch and the BLACK Switch to Digital") code=DD ;;
  "Set the RED Switch to Analog and the BLACK Switch to Digital") code=AD ;;
  *) tl_report "setup result advice: \"$advice\""; code="??" ;;
esac
tl_keys k7r1 Space
tl_expect_eq "k7rload with setup: status" "$(tl_wait_exit k7r1)" 0
tl_expect_eq "after the setup" "$(record_lines)" "K7RSETUP.ADV|10000|$code"

# 3. The next ZRK run of k7rload: the stick file is unchanged, and the reminder of the stick's
# question is the setup's switch setting; downloaded again, it offers no setup.
tl_start k7r2 80 25 "'$K7R' JET1 --link=sim"
tl_wait_text k7r2 "THE SPECIFIED K7R FILE IS ALREADY LOADED"
if [ "$code" = DD ]; then want="SVQ Switch Setting Were RED to Digital, BLACK to Digital"
else want="SVQ Switch Settings Were RED to Analog, BLACK to Digital"; fi
tl_expect_eq "reminder from SVQLOAD.DAT" "$(tl_capture k7r2 | grep -c -F "$want")" 1
tl_keys k7r2 y
tl_wait_text k7r2 "1. To enter Download Mode, place the VELK Base"
tl_keys k7r2 Enter
tl_wait_text k7r2 "DOWNLOAD COMPLETE" 30
sleep 0.3  # the result box drops keys typed before it stands
tl_keys k7r2 Space
tl_expect_eq "k7rload without setup: status" "$(tl_wait_exit k7r2)" 0
tl_expect_eq "no setup question" "$(tl_capture k7r2 | grep -c 'THE SVQ HAS NOT BEEN SET UP')" 0
tl_expect_eq "record still names the setup" "$(record_lines)" "K7RSETUP.ADV|10000|$code"

# 4. svqload JET1 again: the throttle holds the setup now, so JET1.ADV goes in without a question.
svqload_download svq2
tl_expect_eq "after svqload again" "$(record_lines)" "JET1.ADV|$JET1_STAMP|DD"
expect_crlf="$(od -An -c SVQLOAD.DAT | grep -c '\\r  *\\n')"
[ "$expect_crlf" -ge 1 ] || tl_report "SVQLOAD.DAT is not written with CR LF"

tl_finish
