#!/usr/bin/env bash
# Runs one Windows program in a fresh Wine prefix, as a given system, under Xvfb.
#   wine_run.sh --build-dir DIR [--winver win7|winxp64] [--codepage 936|950] [--bits 32|64]
#               [--small-disk FOLDER=SIZE] [--on-display] [--keep] -- PROGRAM [ARGS...]
# The prefix is a copy of a template made once per build directory. The program's exit
# code is the script's. --keep leaves the prefix behind and prints its path.
# --small-disk mounts a tmpfs of SIZE (e.g. 400k) on the folder FOLDER of drive C: (made
# when missing), in a mount namespace of the run's own, so that nothing outlives it: a
# disk that fills up. Mounting needs root; the run fails and says so otherwise.
# --on-display shows the program on the X display of DISPLAY instead of a private Xvfb.
#
# --bits names the Windows. A 32-bit program (the shipped setup.exe and its test programs)
# runs as such: with --bits 32 in a real 32-bit prefix (WINEARCH=win32), with --bits 64 in
# a 64-bit prefix under WOW64; each kind of prefix has a template of its own. Where this
# machine runs no 32-bit code (tools/runs_32bit.sh), such a run is skipped: the script
# prints a line beginning "wine_run.sh: skipped:" with the reason and exits with 77.
# A 64-bit program cannot run on a 32-bit Windows: for it --bits 32 hides the 64-bit
# prefix's syswow64, by which the setup tells a 32-bit Windows, so that the 64-bit build's
# own suites can meet the 32-bit paths too.
set -euo pipefail

build_dir= winver=win7 codepage=936 bits=64 keep=0 small_disk= on_display=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build_dir=$2; shift 2 ;;
    --winver) winver=$2; shift 2 ;;
    --codepage) codepage=$2; shift 2 ;;
    --bits) bits=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --small-disk) small_disk=$2; shift 2 ;;
    --on-display) on_display=1; shift ;;
    --) shift; break ;;
    *) echo "wine_run.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -n "$build_dir" ] && [ $# -gt 0 ] || { echo "wine_run.sh: need --build-dir and a program" >&2; exit 2; }

# The program's machine, from its PE header: 014c is i386.
pe_machine() {
  local at
  at=$(od -An -t u4 -j 60 -N 4 "$1" 2>/dev/null | tr -d ' ')
  [ -n "$at" ] && od -An -t x2 -j $((at + 4)) -N 2 "$1" 2>/dev/null | tr -d ' '
}
program_bits=64
[ "$(pe_machine "$1")" = 014c ] && program_bits=32
if [ "$program_bits" = 32 ]; then
  here=$(dirname "$(realpath "$0")")
  if ! why=$("$here/../../tools/runs_32bit.sh"); then
    echo "wine_run.sh: skipped: the 32-bit program $(basename "$1") was not run: $why"
    exit 77
  fi
fi

wine=/usr/lib/wine/wine64
wine_dir=$(realpath -m "$build_dir/wine")
template=$wine_dir/template
mkdir -p "$wine_dir"
export WINEDEBUG=-all WINEARCH=win64
if [ "$program_bits" = 32 ] && [ "$bits" = 32 ]; then
  wine=/usr/lib/wine/wine
  template=$wine_dir/template-win32
  export WINEARCH=win32
fi
# No Mono or Gecko installer dialogs in a test prefix.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

make_template() {
  rm -rf "$template"
  WINEPREFIX=$template "$wine" wineboot -i >/dev/null 2>&1
  # Windows not managed by a window manager: under a bare X server there is none, and Wine
  # would wait two seconds for one at every window that closes (every message box).
  WINEPREFIX=$template "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed \
    /t REG_SZ /d N /f >/dev/null 2>&1
  WINE=$wine "$(dirname "$0")/wine_faces.sh" "$template"
  WINEPREFIX=$template /usr/lib/wine/wineserver -w
  touch "$template/$template_mark"
}
# The mark names the template's make-up: a template of an older make-up is made anew. A
# 64-bit prefix made before Wine's 32-bit side was installed runs no 32-bit program.
template_mark=.ready-unmanaged-chinese-faces
[ -x /usr/lib/wine/wine ] && template_mark=$template_mark-wow64
(
  flock 9
  if [ ! -f "$template/$template_mark" ]; then
    make_template  # of either kind: $wine and WINEARCH say which
  fi
) 9>"$template.lock"

prefix=$(mktemp -d "$wine_dir/prefix-XXXXXX")
cleanup() {
  WINEPREFIX=$prefix /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  if [ "$keep" = 1 ]; then echo "prefix kept: $prefix" >&2; else rm -rf "$prefix"; fi
}
trap cleanup EXIT
cp -a "$template/." "$prefix/"
export WINEPREFIX=$prefix

# Wine takes the OEM and ANSI code pages from the locale name, but converts file names with
# the C library's charset for it: an unknown locale falls back to ASCII and no name outside
# ASCII can be created. A UTF-8 locale of that name, made once per build directory, keeps
# host file names UTF-8.
case "$codepage" in
  936) locale=zh_CN.UTF-8 locale_source=zh_CN ;;
  950) locale=zh_TW.UTF-8 locale_source=zh_TW ;;
  *) echo "wine_run.sh: code page $codepage is not one of 936, 950" >&2; exit 2 ;;
esac
export LOCPATH=$wine_dir/locale
(
  flock 9
  if [ ! -d "$LOCPATH/$locale" ]; then
    mkdir -p "$LOCPATH"
    localedef -i "$locale_source" -f UTF-8 "$LOCPATH/$locale" >/dev/null 2>&1 || true
  fi
) 9>"$wine_dir/locale.lock"
[ -d "$LOCPATH/$locale" ] || { echo "wine_run.sh: cannot make the locale $locale" >&2; exit 2; }
# A 32-bit Windows has no WOW64 folder: the setup tells the two apart by it.
if [ "$bits" = 32 ] && [ "$program_bits" = 64 ]; then
  mv "$prefix/drive_c/windows/syswow64" "$prefix/drive_c/windows/syswow64.hidden"
fi

# Inside the X server: the system version, then the program; the exit code is the program's.
inner='
  "$wine" reg add "HKCU\\Software\\Wine" /v Version /t REG_SZ /d "$winver" /f >/dev/null 2>&1
  LC_ALL=$locale "$wine" "$@"
  rc=$?
  /usr/lib/wine/wineserver -k >/dev/null 2>&1
  exit $rc'
export wine winver locale
if [ "$on_display" = 1 ]; then
  run_x=(bash -c "$inner" inner "$@")
else
  run_x=(xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24" bash -c "$inner" inner "$@")
fi
set +e
if [ -n "$small_disk" ]; then
  folder=$prefix/drive_c/${small_disk%%=*}
  mkdir -p "$folder"
  # The mount lives in a namespace of this run alone and goes with it.
  unshare -m --propagation private bash -c '
    mount -t tmpfs -o "size=$1" yzsmalldisk "$2" 2>/dev/null || {
      echo "wine_run.sh: mounting a $1 tmpfs on $2 was refused (it needs root)" >&2; exit 2; }
    shift 2; exec "$@"' mount "${small_disk#*=}" "$folder" "${run_x[@]}"
else
  "${run_x[@]}"
fi
