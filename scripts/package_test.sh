#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian (no error or warning; the overrides it
# ships say why), unpacks it into a scratch root (dpkg -x: nothing is installed on this
# machine) and runs both programs from there: --help, and --compile on an installed example.
# Also checks that the package holds the completion, man pages, udev rule, licence, changelog
# and editor files.
# Usage: scripts/package_test.sh [BUILD_DIR]   (default build-package/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-package}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOADERS_PACKAGE=ON \
  -DLOADERS_TESTS=OFF -DLOADERS_BENCH=OFF > /dev/null
ninja -C "$build" k7rload svqload bash_completion gzipped_docs
(cd "$build" && cpack -G DEB > /dev/null)
deb=$(ls -t "$build"/k7rload_*.deb | head -n 1)
echo "package: $deb"
if ! lint=$(lintian --fail-on error,warning "$deb" 2>&1); then
  echo "$lint" >&2
  echo "FAIL: lintian finds errors or warnings in $deb" >&2
  exit 1
fi
echo "ok: lintian"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/k7rload-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch/root"
usr="$scratch/root/usr"
fail=0
check() { # check WHAT COMMAND...: runs COMMAND, reports WHAT when it fails
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what" >&2; fail=1; fi
}

for f in bin/k7rload bin/svqload share/bash-completion/completions/k7rload \
  share/bash-completion/completions/svqload share/man/man1/k7rload.1.gz \
  share/man/man1/svqload.1.gz share/man/man5/k7r.5.gz share/man/man5/adv.5.gz \
  share/man/man5/m7r.5.gz share/man/man5/mdf.5.gz lib/udev/rules.d/70-k7rload.rules \
  share/doc/k7rload/copyright share/doc/k7rload/changelog.Debian.gz \
  share/doc/k7rload/editors/loaders.vim share/doc/k7rload/editors/vscode-tasks.json \
  share/doc/k7rload/examples/JET1.K7R share/doc/k7rload/examples/JET1.ADV \
  share/doc/k7rload/docs/stick-language.md share/doc/k7rload/docs/throttle-language.md; do
  check "installs $f" test -e "$usr/$f"
done
check "m7r(5) is k7r(5)" test "$(readlink "$usr/share/man/man5/m7r.5.gz")" = k7r.5.gz
check "mdf(5) is adv(5)" test "$(readlink "$usr/share/man/man5/mdf.5.gz")" = adv.5.gz
check "the man pages unpack" sh -c "zcat '$usr/share/man/man1/k7rload.1.gz' | grep -q '^.SH SYNOPSIS'"
dpkg-deb -f "$deb" Maintainer | grep -q '@' || { echo "FAIL: no Maintainer address" >&2; fail=1; }
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] ||
  { echo "FAIL: the Description has no long part" >&2; fail=1; }
dpkg-deb -f "$deb" Depends | grep -q ncurses || { echo "FAIL: Depends names no ncurses library" >&2; fail=1; }
# The udev rule's ACL needs setfacl; the postinst makes the group k7rload with addgroup.
check "Depends names acl and adduser" sh -c "dpkg-deb -f '$deb' Depends | grep -q 'adduser, acl'"
check "postinst makes the group k7rload" sh -c "dpkg-deb -I '$deb' postinst | grep -q 'addgroup --system k7rload'"

examples="$usr/share/doc/k7rload/examples"
work="$scratch/work"
mkdir -p "$work"
cd "$work"
for prog in k7rload svqload; do
  check "$prog --help" sh -c "'$usr/bin/$prog' --help < /dev/null | head -n 1 | grep -q '^Usage: $prog '"
  check "$prog --version" sh -c "'$usr/bin/$prog' --version < /dev/null | grep -q '^$prog '"
  check "$prog misspelt option exits 2" sh -c "'$usr/bin/$prog' --lnk=sim < /dev/null 2> /dev/null; [ \$? -eq 2 ]"
done
check "k7rload --compile JET1.K7R" sh -c \
  "'$usr/bin/k7rload' --compile '$examples/JET1.K7R' --output=stick.bin | grep -q 'JET1.K7R Used [0-9]* of 1024 Available Bytes' && test -s stick.bin"
check "svqload --compile JET1.ADV" sh -c \
  "'$usr/bin/svqload' --compile '$examples/JET1.ADV' --memory=256 --output=throttle.bin | grep -q 'JET1.ADV Used [0-9]* of 256 Available Bytes' && [ \$(stat -c %s throttle.bin) -eq 253 ]"
exit $fail
