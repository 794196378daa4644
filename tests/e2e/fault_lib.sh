# Helpers for the fault tests: a small LD_PRELOAD library that makes chosen file operations
# fail the way a real system does, and one run of a tool in a tmux pane with a fault set up.
# Source after tmux_lib.sh and tl_init.
#
#   FAULT_EACCES=NAME   opening NAME (its last path component, any case) fails with EACCES
#   FAULT_VANISH=NAME   NAME is deleted just before it is opened: it was there when the tool
#                       looked for it and is gone when it opens it
#   FAULT_ENOSPC=NAME   every write to a file whose name begins with NAME fails with ENOSPC
#                       (a full disk; NAME.new, the file beside a record, included)

fl_build_shim() {
  FL_SHIM="$TL_DIR/fault_shim.so"
  cat > "$TL_DIR/fault_shim.c" << 'EOF_C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/types.h>
#include <unistd.h>

static char full_fds[4096];

static const char* last_component(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

static int named(const char* var, const char* path, int prefix) {
  const char* want = getenv(var);
  if (!want || !*want) return 0;
  const char* name = last_component(path);
  return prefix ? strncasecmp(name, want, strlen(want)) == 0 : strcasecmp(name, want) == 0;
}

static int faulty_open(int (*real)(const char*, int, ...), const char* path, int flags, mode_t mode) {
  if (named("FAULT_EACCES", path, 0)) {
    errno = EACCES;
    return -1;
  }
  if (named("FAULT_VANISH", path, 0)) unlink(path);
  int fd = real(path, flags, mode);
  if (fd >= 0 && fd < (int)sizeof full_fds) full_fds[fd] = (char)named("FAULT_ENOSPC", path, 1);
  return fd;
}

#define OPEN_WRAPPER(fn)                                              \
  int fn(const char* path, int flags, ...) {                          \
    static int (*real)(const char*, int, ...);                        \
    if (!real) real = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, #fn); \
    mode_t mode = 0;                                                  \
    if (flags & (O_CREAT | __O_TMPFILE)) {                            \
      va_list ap;                                                     \
      va_start(ap, flags);                                            \
      mode = (mode_t)va_arg(ap, int);                                 \
      va_end(ap);                                                     \
    }                                                                 \
    return faulty_open(real, path, flags, mode);                      \
  }
OPEN_WRAPPER(open)
OPEN_WRAPPER(open64)

ssize_t write(int fd, const void* buf, size_t n) {
  static ssize_t (*real)(int, const void*, size_t);
  if (!real) real = (ssize_t (*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (fd >= 0 && fd < (int)sizeof full_fds && full_fds[fd]) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, buf, n);
}

int close(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "close");
  if (fd >= 0 && fd < (int)sizeof full_fds) full_fds[fd] = 0;
  return real(fd);
}
EOF_C
  local compiler
  compiler="$(command -v cc || command -v gcc || command -v clang)" || tl_fail "no C compiler for the fault shim"
  "$compiler" -shared -fPIC -O1 -o "$FL_SHIM" "$TL_DIR/fault_shim.c" -ldl || tl_fail "cannot build the fault shim"
}

# fl_run CASE DIR COMMAND: runs COMMAND (shell text; its stderr goes to DIR/stderr) in DIR,
# answers the prompts that take ENTER or any key, once each, and sets FL_STATUS to the exit
# status. Fault variables set in COMMAND reach only the tool. Keys are sent only when a prompt
# shows: the tools wait for a quiet keyboard before they start.
fl_run() {
  local name="$1" dir="$2" cmd="$3" waited=0 screen
  TL_CWD="$dir" tl_start "$name" 80 25 "$cmd 2> '$dir/stderr'"
  while [ ! -f "$TL_DIR/$name.exit" ]; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -ge 200 ] && tl_fail "$name: the tool did not end within 20s"
    # A key every half second while a prompt waits: a key that comes before the tool flushes
    # the keyboard is dropped, as a user's would be.
    [ $((waited % 5)) -eq 0 ] || continue
    screen="$(tl_capture "$name")"
    if grep -qF "and press ENTER." <<< "$screen" && ! grep -qF "2. To begin" <<< "$screen"; then
      tl_keys "$name" Enter
    elif grep -qF "Press Any Key to Continue" <<< "$screen"; then
      tl_keys "$name" Enter
    fi
  done
  FL_STATUS="$(tl_wait_exit "$name")"
}

# fl_file_is CASE PATH BYTES: PATH holds exactly BYTES (printf format).
fl_file_is() {
  local want
  want="$(printf "$3" | od -An -c)"
  [ -f "$2" ] || { tl_report "$1: $2 is missing"; return; }
  [ "$(od -An -c < "$2")" = "$want" ] || tl_report "$1: $2 holds $(od -An -c < "$2" | tr -s ' ')"
}

# fl_no_leftovers CASE DIR: nothing half-written stays beside the records.
fl_no_leftovers() {
  local left
  left="$(find "$2" -maxdepth 1 -name '*.new' -o -maxdepth 1 -name '*.tmp' | head -n 1)"
  [ -z "$left" ] || tl_report "$1: $left left behind"
}

# fl_tmpfs DIR: mounts a small tmpfs on DIR; false when this machine does not allow it.
fl_tmpfs() {
  [ "$(id -u)" -eq 0 ] || return 1
  mkdir -p "$1"
  mount -t tmpfs -o size=64k,mode=0755 tmpfs "$1" 2> /dev/null || return 1
  FL_MOUNTS+=("$1")
  return 0
}
FL_MOUNTS=()
fl_unmount_all() {
  local m
  for m in "${FL_MOUNTS[@]}"; do umount "$m" 2> /dev/null; done
  FL_MOUNTS=()
}

# The cases below need, from the test script: FL_TOOL (the program), FL_RECORD (its record
# file), FL_PREVIOUS (the record of an earlier download, printf format), FL_MAC_RECORD (a
# regular expression for the record, shown by od -c without blanks, after a run that got as
# far as compiling the source MAC) and fl_new_dir (prints a fresh directory holding the
# programs, CV.CFG and the previous record).

# fl_spoil DIR FILE KIND: makes FILE a directory, a dangling link, or leaves it to the shim.
fl_spoil() {
  case "$3" in
    dir) rm -f "$1/$2"; mkdir "$1/$2" ;;
    dangling) rm -f "$1/$2"; ln -s "$1/no-such-target" "$1/$2" ;;
    zero) rm -f "$1/$2"; ln -s /dev/zero "$1/$2" ;;
    fifo) rm -f "$1/$2"; mkfifo "$1/$2" ;;
    device) rm -f "$1/$2"; mknod "$1/$2" c 1 7 ;;  # /dev/full's numbers: writes fail if reached
  esac
}

fl_shim_env() {  # fl_shim_env KIND FILE
  case "$1" in
    eacces) echo "LD_PRELOAD='$FL_SHIM' FAULT_EACCES='$2'" ;;
    vanish) echo "LD_PRELOAD='$FL_SHIM' FAULT_VANISH='$2'" ;;
    enospc) echo "LD_PRELOAD='$FL_SHIM' FAULT_ENOSPC='$2'" ;;
  esac
}

# fl_record_is CASE DIR WHAT: the record after the run, as it must be.
fl_record_is() {
  case "$3" in
    previous) fl_file_is "$1" "$2/$FL_RECORD" "$FL_PREVIOUS" ;;
    mac)
      local r
      r="$(od -An -c < "$2/$FL_RECORD" | tr -d ' \n')"
      [[ "$r" =~ $FL_MAC_RECORD ]] || tl_report "$1: record is $r, want the new source and a stamp"
      ;;
    dir) [ -d "$2/$FL_RECORD" ] || tl_report "$1: the record directory was replaced" ;;
    dangling) [ -L "$2/$FL_RECORD" ] || tl_report "$1: the dangling record was replaced" ;;
    zero) [ -L "$2/$FL_RECORD" ] || tl_report "$1: the record link was replaced" ;;
    fifo) [ -p "$2/$FL_RECORD" ] || tl_report "$1: the record FIFO was replaced" ;;
    gone) ;;
  esac
}

# fl_case NAME SOURCE FILE KIND STATUS STDERR RECORD
#   SOURCE: the name on the command line; FILE: the file to spoil; KIND: eacces, dir,
#   dangling, vanish, enospc, zero (a link to /dev/zero), fifo, device (a character device;
#   root only), none (FILE untouched); STDERR: a text the one line
#   on stderr must hold, or "-" for none at all. FL_DIR is the case's directory afterwards.
fl_case() {
  local name="$1" source="$2" file="$3" kind="$4" status="$5" err="$6" record="$7" d
  d="$(fl_new_dir)"
  FL_DIR="$d"
  fl_spoil "$d" "$file" "$kind"
  fl_run "$name" "$d" "$(fl_shim_env "$kind" "$file") '$FL_TOOL' $source --link=sim"
  tl_expect_eq "$name: exit status" "$FL_STATUS" "$status"
  if [ "$err" = "-" ]; then
    [ -s "$d/stderr" ] && tl_report "$name: printed \"$(cat "$d/stderr")\""
  else
    grep -qF -- "$err" "$d/stderr" || tl_report "$name: stderr \"$(cat "$d/stderr")\" lacks \"$err\""
    [ "$(wc -l < "$d/stderr")" -eq 1 ] || tl_report "$name: stderr holds more than one line"
  fi
  fl_record_is "$name" "$d" "$record"
  fl_no_leftovers "$name" "$d"
  tl_expect_restored "$name"
  tl_tmux kill-session -t "$name" 2> /dev/null
}

# fl_full_disk_case SOURCE: the tool on a real, full file system, where this machine lets us
# mount one; the record write must fail with 101 and leave the old record whole.
fl_full_disk_case() {
  local d full="$TL_DIR/full"
  d="$(fl_new_dir)"
  if ! fl_tmpfs "$full"; then
    echo "note: no tmpfs can be mounted here; the full disk is simulated only"
    return 0
  fi
  cp -a "$d/." "$full/"
  # The full disk could not take the tool's stderr either: it goes outside through a link.
  ln -s "$TL_DIR/tmpfs-full.err" "$full/stderr"
  dd if=/dev/zero of="$full/filler" bs=1k count=128 2> /dev/null
  fl_run tmpfs-full "$full" "'$FL_TOOL' $1 --link=sim"
  tl_expect_eq "tmpfs-full: exit status" "$FL_STATUS" 101
  grep -qF "$FL_RECORD: Disk Write Error (101)" "$TL_DIR/tmpfs-full.err" ||
    tl_report "tmpfs-full: stderr \"$(cat "$TL_DIR/tmpfs-full.err")\" does not tell the write error"
  fl_file_is tmpfs-full "$full/$FL_RECORD" "$FL_PREVIOUS"
  fl_no_leftovers tmpfs-full "$full"
  tl_expect_restored tmpfs-full
  tl_tmux kill-session -t tmpfs-full 2> /dev/null
  fl_unmount_all
}

# With --diagnostics=original the recorded text is printed, so it can be read: the termination handler's
# text, with the line number while compiling.
fl_compile_case() {  # NAME SOURCE FILE KIND STATUS TEXT
  local name="$1" d got
  d="$(fl_new_dir)"
  fl_spoil "$d" "$3" "$4"
  got="$(cd "$d" && eval "$(fl_shim_env "$4" "$3") '$FL_TOOL' --diagnostics=original --compile $2" 2> "$d/stderr"; echo $?)"
  tl_expect_eq "$name: exit status" "$got" "$5"
  tl_expect_eq "$name: recorded text" "$(cat "$d/stderr")" "$6"
}
