#!/usr/bin/env bash
# make run: the installer as a person meets it, setup.exe started without arguments in a
# fresh Wine prefix (Windows 7, code page 936, 64-bit).
#   run_main_job.sh BUILD [--silent] [--codepage 936|950]
#   With a display (DISPLAY set) the real installer window opens there for the person to
#   click through.
#   Without one it runs under Xvfb, and click_through.exe clicks through every page as a
#   person would (an address typed, a skin chosen), saving a PNG of each page into
#   build/screens/.
#   make run SILENT=1 (--silent here): the silent installation, setup.exe kdczxumd27 with
#   /LOG=C:\setup.log.
#   make run CODEPAGE=950 (--codepage 950): as on a traditional-Chinese Windows; its
#   pictures go to build/screens-950/.
# Then what the installation wrote is shown and the files are checked against the payload;
# after a silent run, its log follows.
set -euo pipefail
build=${1:-build}
shift || true
mode= codepage=936
while [ $# -gt 0 ]; do
  case "$1" in
    --silent) mode=--silent; shift ;;
    --codepage) codepage=$2; shift 2 ;;
    *) echo "run_main_job.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
system=(--codepage "$codepage")
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
yzz=$build/host/bin/yzz
payload=$build/win64/resources/ruzavar.yzz
bin=$build/win64/bin
echo "== payload $payload ($(stat -c %s "$payload") bytes, $("$yzz" list "$payload" | wc -l) lines listed)"

log=$(mktemp)
prefix=
cleanup() {
  rm -f "$log"
  if [ -n "$prefix" ]; then rm -rf "$prefix"; fi
}
trap cleanup EXIT

set +e
if [ "$mode" = --silent ]; then
  echo "== $bin/setup.exe kdczxumd27 /LOG=C:\\setup.log in a fresh prefix (code page $codepage)"
  "$root/tests/harness/wine_run.sh" --build-dir "$build/win64" "${system[@]}" --keep -- \
    "$bin/answering_run.exe" setup.exe kdczxumd27 '/LOG=C:\setup.log' 2>"$log"
elif [ -n "${DISPLAY:-}" ]; then
  echo "== $bin/setup.exe in a fresh prefix (code page $codepage), on the display $DISPLAY: click through it"
  "$root/tests/harness/wine_run.sh" --build-dir "$build/win64" "${system[@]}" --on-display --keep -- \
    "$bin/setup.exe" 2>"$log"
else
  screens=$build/screens
  if [ "$codepage" != 936 ]; then screens=$build/screens-$codepage; fi
  rm -rf "$screens"
  mkdir -p "$screens"
  echo "== $bin/setup.exe in a fresh prefix (code page $codepage) under Xvfb, clicked through page by page"
  "$root/tests/harness/wine_run.sh" --build-dir "$build/win64" "${system[@]}" --keep -- \
    "$bin/click_through.exe" "$screens" 2>"$log"
fi
rc=$?
set -e
prefix=$(sed -n 's/^prefix kept: //p' "$log")
echo "   exit code $rc"
[ "$rc" = 0 ] && [ -d "$prefix" ] || { cat "$log" >&2; exit 1; }

install_dir="$prefix/drive_c/Program Files/yingzu"
if [ ! -d "$install_dir" ]; then
  echo "== nothing was installed: the installer was left before its installation"
  exit 0
fi
echo "== C:\\Program Files\\yingzu\\ ($(find "$install_dir" -type f | wc -l) files)"
(cd "$install_dir" && find . -type f -printf '%10s  %P\n' | sort -k2)
(cd "$install_dir" && find . -mindepth 1 -type d -printf "   (folder)  %P\\\\\n")
windows="$prefix/drive_c/windows"
for dir in system32 syswow64; do
  echo "== C:\\windows\\$dir"
  for name in yingzu4.ime yingzu2.ime yingzu1.ime yingdel.exe; do
    if [ -f "$windows/$dir/$name" ]; then
      printf '%10s  %s  %s\n' "$(stat -c %s "$windows/$dir/$name")" \
        "$(md5sum < "$windows/$dir/$name" | cut -c1-32)" "$name"
    fi
  done
done
echo "== registry"
reg_query() {
  local out
  out=$(LOCPATH=$build/win64/wine/locale LC_ALL=zh_CN.UTF-8 WINEPREFIX=$prefix WINEDEBUG=-all \
        /usr/lib/wine/wine64 reg query "$@" 2>/dev/null | iconv -f GBK -t UTF-8 | tr -d '\r' |
        sed '/^$/d; /^reg:/d; s/^/   /') || true
  echo "${out:-   $1: (none)}"
}
reg_query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' /v yzyzsjgl
reg_query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\duzezuz'
reg_query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Internet Settings\User Agent\Post Platform'
reg_query 'HKLM\System\CurrentControlSet\Control\Keyboard Layouts' /s | grep -B2 -A2 'yingzu4' || true
reg_query 'HKCU\Keyboard Layout\Preload'
WINEPREFIX=$prefix /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
for file in "$windows/yingpath.yzh" "$prefix/drive_c/yingzu/yingpath.yzh"; do
  echo "== ${file#"$prefix/"} ($(stat -c %s "$file") bytes): $(cat "$file")"
done
echo "== settings"
echo "   yznetsj.dat: $(tr -d '\r' < "$install_dir/yznetsj.dat" | grep '^YZNETURL' | tr '\n' ' ')"
echo "   wbpybz.yzh: $(tr -d '\0' < "$install_dir/wbpybz.yzh")"
echo "   yzszsj43.yzh: status window byte $(od -An -tu1 -N1 "$install_dir/yzszsj43.yzh" | tr -d ' ')"
if [ -f "$install_dir/install.yzh" ]; then echo "   install.yzh: $(cat "$install_dir/install.yzh")"; fi
if [ -n "${screens:-}" ]; then
  echo "== screens"
  ls -1 "$screens" | sed 's/^/   /'
fi
echo "== verifying the installed files against the payload"
# The files the installation changes after unpacking: relabelled, rewritten, renamed or
# removed.
verify_dir=$install_dir
if [ "$codepage" = 950 ]; then
  # The payload's names are GBK bytes. A traditional-Chinese Windows reads the same bytes as
  # Big5 and so creates its files under other names, which the product's programs open
  # with the same bytes. The check looks for each file under the name the system gave it.
  verify_dir=$(mktemp -d)
  trap 'cleanup; rm -rf "$verify_dir"' EXIT
  for file in "$install_dir"/*; do ln -s "$file" "$verify_dir/"; done
  "$yzz" list "$payload" | cut -f1 | while IFS= read -r name; do
    as_950=$(printf '%s' "$name" | iconv -f UTF-8 -t GBK | iconv -f CP950 -t UTF-8 2>/dev/null) || continue
    if [ "$as_950" != "$name" ] && [ -e "$install_dir/$as_950" ]; then
      ln -sfn "$install_dir/$as_950" "$verify_dir/$name"
      echo "   $name stands as $as_950, its GBK name read as Big5"
    fi
  done
fi
"$yzz" verify --exclude "ying320.ime ying321.ime ying640.ime ying641.ime yzszsj43.yzh setupw64.exe yingcyzk.bak vivadidu.exe yinglum6.exe " "$payload" "$verify_dir"
setup_log="$prefix/drive_c/setup.log"
if [ "$mode" = --silent ] && [ -f "$setup_log" ]; then
  echo "== C:\\setup.log, the setup's own log"
  # UTF-8 with a byte-order mark and CR LF lines, as Windows tools read it.
  sed '1s/^\xEF\xBB\xBF//; s/\r$//; s/^/   /' "$setup_log"
fi
