#!/usr/bin/env bash
# k7rload when its files fail: a source, macro file, CV.CFG or K7RLOAD.DAT that cannot be
# read, is a directory, a device or a FIFO, is a dangling link or vanishes between the
# existence check and the open, and a disk that fills up while the record is written. Each
# run must end with the DOS code of the error, print one line naming the file and the error once the terminal is back
# (for CV.CFG: what the run-time system prints), and leave the record as it was or whole.
set -u
BUILD="$(cd "${1:?usage: fault_stick_test.sh BUILD_DIR}" && pwd)"
FL_TOOL="$BUILD/stick/k7rload"
EXAMPLES="$(cd "$(dirname "$0")/../../examples" && pwd)"
[ -x "$FL_TOOL" ] || { echo "missing $FL_TOOL" >&2; exit 1; }
source "$(dirname "$0")/tmux_lib.sh"
source "$(dirname "$0")/fault_lib.sh"
tl_init
trap 'tl_tmux kill-server 2> /dev/null; fl_unmount_all; tl_cleanup' EXIT
fl_build_shim

FL_RECORD=K7RLOAD.DAT
FL_PREVIOUS='PREV.K7R\r\n2162688\r\n'
FL_MAC_RECORD='^MAC\.K7R\\r\\n[0-9]+\\r\\n$'

# HELO.K7R uses no throttle, so no question stops the run; MAC.K7R loads a macro file.
fl_new_dir() {
  local d
  d="$(mktemp -d "$TL_DIR/case.XXXXXX")"
  cp "$EXAMPLES/HELO.K7R" "$d/"
  printf 'MDEF PLANE\r\nBTN S1 FIRE\r\n' > "$d/MAC.K7R"
  printf 'FIRE=CTL f\r\n' > "$d/PLANE.M7R"
  printf 'DLBEEP=0\r\n' > "$d/CV.CFG"
  printf "$FL_PREVIOUS" > "$d/$FL_RECORD"
  echo "$d"
}

#       name              source file        kind     st. stderr (a text the one line holds) record
fl_case src-eacces        HELO   HELO.K7R    eacces   5   "HELO.K7R: Disk/Directory Full or File is Write-Protected (5)" previous
fl_case src-dir           HELO   HELO.K7R    dir      5   "HELO.K7R: Disk/Directory Full or File is Write-Protected (5)" previous
fl_case src-dangling      HELO   HELO.K7R    dangling 2   "HELO.K7R: File Not Found (2)" previous
fl_case src-vanish        HELO   HELO.K7R    vanish   2   "HELO.K7R: File Not Found (2)" previous
fl_case cfg-eacces        HELO   CV.CFG      eacces   5      "Runtime error 5"  previous
fl_case cfg-dir           HELO   CV.CFG      dir      5      "Runtime error 5"  previous
fl_case cfg-dangling      HELO   CV.CFG      dangling 2      "Runtime error 2"  previous
fl_case cfg-vanish        HELO   CV.CFG      vanish   2      "Runtime error 2"  previous
fl_case macro-eacces      MAC    PLANE.M7R   eacces   5   "PLANE.M7R: Disk/Directory Full or File is Write-Protected (5)" previous
fl_case macro-dir         MAC    PLANE.M7R   dir      5   "PLANE.M7R: Disk/Directory Full or File is Write-Protected (5)" previous
fl_case macro-dangling    MAC    PLANE.M7R   dangling 2   "PLANE.M7R: File Not Found (2)" previous
fl_case macro-vanish      MAC    PLANE.M7R   vanish   2   "PLANE.M7R: File Not Found (2)" previous
fl_case record-eacces     HELO   K7RLOAD.DAT eacces   5   "K7RLOAD.DAT: Disk/Directory Full or File is Write-Protected (5)" previous
fl_case record-dir        HELO   K7RLOAD.DAT dir      5   "K7RLOAD.DAT: Disk/Directory Full or File is Write-Protected (5)" dir
fl_case record-dangling   HELO   K7RLOAD.DAT dangling 2   "K7RLOAD.DAT: File Not Found (2)" dangling
fl_case record-vanish     HELO   K7RLOAD.DAT vanish   2   "K7RLOAD.DAT: File Not Found (2)" gone
fl_case src-zero          HELO   HELO.K7R    zero     5   "HELO.K7R: Disk/Directory Full or File is Write-Protected (5)" previous
fl_case src-fifo          HELO   HELO.K7R    fifo     5   "HELO.K7R: Disk/Directory Full or File is Write-Protected (5)" previous
fl_case cfg-zero          HELO   CV.CFG      zero     5      "Runtime error 5"  previous
fl_case cfg-fifo          HELO   CV.CFG      fifo     5      "Runtime error 5"  previous
fl_case macro-fifo        MAC    PLANE.M7R   fifo     5   "PLANE.M7R: Disk/Directory Full or File is Write-Protected (5)" previous
fl_case record-zero       HELO   K7RLOAD.DAT zero     5   "K7RLOAD.DAT: Disk/Directory Full or File is Write-Protected (5)" zero
fl_case record-fifo       HELO   K7RLOAD.DAT fifo     5   "K7RLOAD.DAT: Disk/Directory Full or File is Write-Protected (5)" fifo
fl_case record-disk-full  HELO   K7RLOAD.DAT enospc   101 "K7RLOAD.DAT: Disk Write Error (101)" previous
fl_full_disk_case HELO

# The run's outputs: a device, FIFO or a file the run reads is refused before anything is sent
# (nothing drawn, status 2) and stays what it was; an image the disk cannot take ends the run
# with its file error once the terminal is back, instead of "DOWNLOAD COMPLETE".
fl_case out-fifo      "HELO --sim-out=OUT.BIN"    OUT.BIN     fifo     2   "--sim-out=OUT.BIN: is not a regular file" previous
[ -p "$FL_DIR/OUT.BIN" ] || tl_report "out-fifo: the FIFO was replaced"
if [ "$(id -u)" -eq 0 ]; then
  fl_case out-device  "HELO --sim-out=DEV"        DEV         device   2   "--sim-out=DEV: is not a regular file" previous
  [ -c "$FL_DIR/DEV" ] || tl_report "out-device: the device node was replaced"
fi
fl_case trace-source  "HELO --sim-trace=helo.k7r" -           none     2   "would replace the source file" previous
fl_case trace-record  "HELO --sim-trace=K7RLOAD.DAT" -        none     2   "would replace the record file K7RLOAD.DAT" previous
fl_case trace-nodir   "HELO --sim-trace=nodir/t.txt" -        none     3   "nodir/t.txt: Path Not Found (3): No such directory" previous
fl_case out-disk-full "HELO --sim-out=OUT.BIN"    OUT.BIN     enospc   101 "OUT.BIN: Disk Write Error (101)" previous

fl_compile_case compile-macro-eacces MAC PLANE.M7R eacces 5 \
  "ERROR at line 1: Disk/Directory Full or File is Write-Protected"
fl_compile_case compile-macro-dangling MAC PLANE.M7R dangling 2 "ERROR at line 1: File Not Found"
fl_compile_case compile-src-dir HELO HELO.K7R dir 5 \
  "ERROR at line 0: Disk/Directory Full or File is Write-Protected"
fl_compile_case compile-src-vanish HELO HELO.K7R vanish 2 "ERROR at line 0: File Not Found"

tl_finish
