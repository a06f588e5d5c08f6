#!/usr/bin/env bash
# Says whether this machine runs the shipped 32-bit setup.exe under Wine: exit 0 when it
# does; otherwise exit 1 with the reason on stdout (one line).
#   runs_32bit.sh --kernel   only whether the kernel runs 32-bit programs
# YZ_NO_32BIT=1 makes the answer "no", as on a kernel without 32-bit support.
set -u
if [ "${YZ_NO_32BIT:-}" = 1 ]; then
  echo "YZ_NO_32BIT=1 stands for a kernel that runs no 32-bit programs"
  exit 1
fi
# Whether a kernel runs 32-bit code changes from machine to machine, and neither the
# architecture name nor /proc tell it for sure: a static i386 ELF of 96 bytes (exit(42)
# through int 0x80) is run and its exit code compared.
probe=$(mktemp "${TMPDIR:-/tmp}/yz-i386-probe.XXXXXX") || { echo "no temporary file for the probe"; exit 1; }
printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\000\002\000\003\000\001\000\000\000\124\200\004\010\064\000\000\000\000\000\000\000\000\000\000\000\064\000\040\000\001\000\000\000\000\000\000\000\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010\140\000\000\000\140\000\000\000\005\000\000\000\000\020\000\000\270\001\000\000\000\273\052\000\000\000\315\200' >"$probe"
chmod +x "$probe"
"$probe" 2>/dev/null
rc=$?
rm -f "$probe"
if [ "$rc" != 42 ]; then
  echo "the kernel runs no 32-bit programs (a static i386 ELF probe in ${TMPDIR:-/tmp} ended with $rc, not 42)"
  exit 1
fi
[ "${1:-}" = --kernel ] && exit 0
if [ ! -x /usr/lib/wine/wine ]; then
  echo "Wine's 32-bit loader /usr/lib/wine/wine is missing (Debian's wine32:i386; tools/install_deps.sh installs it)"
  exit 1
fi
exit 0
