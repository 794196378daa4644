#!/usr/bin/env bash
# svqload when its files fail: a source, macro file, CV.CFG or SVQLOAD.DAT that cannot be
# read, is a directory, a device or a FIFO, is a dangling link or vanishes between the
# existence check and the open, and a disk that fills up while the record is written. Each
# run must end with the DOS code of the error, print one line naming the file and the error once the terminal is back
# (for CV.CFG: what the run-time system prints), and leave the record as it was or whole.
set -u
BUILD="$(cd "${1:?usage: fault_throttle_test.sh BUILD_DIR}" && pwd)"
FL_TOOL="$BUILD/throttle/svqload"
EXAMPLES="$(cd "$(dirname "$0")/../../examples" && pwd)"
[ -x "$FL_TOOL" ] || { echo "missing $FL_TOOL" >&2; exit 1; }
source "$(dirname "$0")/tmux_lib.sh"
source "$(dirname "$0")/fault_lib.sh"
tl_init
trap 'tl_tmux kill-server 2> /dev/null; fl_unmount_all; tl_cleanup' EXIT
fl_build_shim

FL_RECORD=SVQLOAD.DAT
FL_PREVIOUS='PREV.ADV\r\n2162688\r\nDA\r\n'
# The new source and its stamp, with the switch code of the earlier download kept.
FL_MAC_RECORD='^MAC\.ADV\\r\\n[0-9]+\\r\\nDA\\r\\n$'

fl_new_dir() {
  local d
  d="$(mktemp -d "$TL_DIR/case.XXXXXX")"
  cp "$EXAMPLES/JET1.ADV" "$EXAMPLES"/*.MDF "$d/"
  printf 'GAME 0 20\r\nMDEF PLANE\r\nBTN W1 FIRE\r\n' > "$d/MAC.ADV"
  printf 'FIRE=SHF a b\r\n' > "$d/PLANE.MDF"
  printf 'DLBEEP=0\r\n' > "$d/CV.CFG"
  printf "$FL_PREVIOUS" > "$d/$FL_RECORD"
  echo "$d"
}

#       name              source file        kind     st. stderr (a text the one line holds) record
fl_case src-eacces        JET1   JET1.ADV    eacces   5   "JET1.ADV: Disk/Directory Full or File is Write-Protected (5)" previous
fl_case src-dir           JET1   JET1.ADV    dir      5   "JET1.ADV: Disk/Directory Full or File is Write-Protected (5)" previous
fl_case src-dangling      JET1   JET1.ADV    dangling 2   "JET1.ADV: File Not Found (2)" previous
fl_case src-vanish        JET1   JET1.ADV    vanish   2   "JET1.ADV: File Not Found (2)" previous
fl_case cfg-eacces        JET1   CV.CFG      eacces   5      "Runtime error 5"  previous
fl_case cfg-dir           JET1   CV.CFG      dir      5      "Runtime error 5"  previous
fl_case cfg-dangling      JET1   CV.CFG      dangling 2      "Runtime error 2"  previous
fl_case cfg-vanish        JET1   CV.CFG      vanish   2      "Runtime error 2"  previous
fl_case macro-eacces      MAC    PLANE.MDF   eacces   5   "PLANE.MDF: Disk/Directory Full or File is Write-Protected (5)" previous
fl_case macro-dir         MAC    PLANE.MDF   dir      5   "PLANE.MDF: Disk/Directory Full or File is Write-Protected (5)" previous
fl_case macro-dangling    MAC    PLANE.MDF   dangling 2   "PLANE.MDF: File Not Found (2)" previous
fl_case macro-vanish      MAC    PLANE.MDF   vanish   2   "PLANE.MDF: File Not Found (2)" previous
fl_case record-eacces     JET1   SVQLOAD.DAT eacces   5   "SVQLOAD.DAT: Disk/Directory Full or File is Write-Protected (5)" previous
fl_case record-dir        JET1   SVQLOAD.DAT dir      5   "SVQLOAD.DAT: Disk/Directory Full or File is Write-Protected (5)" dir
fl_case record-dangling   JET1   SVQLOAD.DAT dangling 2   "SVQLOAD.DAT: File Not Found (2)" dangling
fl_case record-vanish     JET1   SVQLOAD.DAT vanish   2   "SVQLOAD.DAT: File Not Found (2)" gone
fl_case src-zero          JET1   JET1.ADV    zero     5   "JET1.ADV: Disk/Directory Full or File is Write-Protected (5)" previous
fl_case src-fifo          JET1   JET1.ADV    fifo     5   "JET1.ADV: Disk/Directory Full or File is Write-Protected (5)" previous
fl_case cfg-zero          JET1   CV.CFG      zero     5      "Runtime error 5"  previous
fl_case cfg-fifo          JET1   CV.CFG      fifo     5      "Runtime error 5"  previous
fl_case macro-fifo        MAC    PLANE.MDF   fifo     5   "PLANE.MDF: Disk/Directory Full or File is Write-Protected (5)" previous
fl_case record-zero       JET1   SVQLOAD.DAT zero     5   "SVQLOAD.DAT: Disk/Directory Full or File is Write-Protected (5)" zero
fl_case record-fifo       JET1   SVQLOAD.DAT fifo     5   "SVQLOAD.DAT: Disk/Directory Full or File is Write-Protected (5)" fifo
fl_case record-disk-full  JET1   SVQLOAD.DAT enospc   101 "SVQLOAD.DAT: Disk Write Error (101)" previous
fl_full_disk_case JET1

fl_compile_case compile-macro-eacces MAC PLANE.MDF eacces 5 \
  "ERROR at line 2: Disk/Directory Full or File is Write-Protected"
fl_compile_case compile-macro-dangling MAC PLANE.MDF dangling 2 "ERROR at line 2: File Not Found"
fl_compile_case compile-src-dir JET1 JET1.ADV dir 5 \
  "ERROR at line 0: Disk/Directory Full or File is Write-Protected"
fl_compile_case compile-src-vanish JET1 JET1.ADV vanish 2 "ERROR at line 0: File Not Found"

tl_finish
