#!/usr/bin/env bash
# make bench: the setup's figures against their floors and against an NSIS installer of the
# same files. The two sides of every comparison run in interleaved rounds (A B A B ...), so
# that a ratio is taken between runs that saw the same machine. Writes build/bench/report.md
# and prints it.
#   run_bench.sh BUILD_DIR
#   BENCH_ROUNDS (10): rounds of every comparison; BENCH_PHASE_RUNS (5): runs of the phase
#   timer.
# A run that does not install what it should stops the benchmark; a figure never does.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${BENCH_ROUNDS:-10}
phase_runs=${BENCH_PHASE_RUNS:-5}

host_bin=$build/host/bin
win_bin=$build/win64/bin
yzz=$host_bin/yzz
payload=$build/win64/resources/ruzavar.yzz
deliverable=$build/win32/bin/setup.exe
out=$build/bench
samples=$out/samples
rm -rf "$out"
mkdir -p "$samples"
# What the silent installation changes after unpacking (relabelled, rewritten, renamed or
# removed), as make run verifies it.
changed_files="ying320.ime ying321.ime ying640.ime ying641.ime yzszsj43.yzh setupw64.exe yingcyzk.bak vivadidu.exe yinglum6.exe "
entries=$("$yzz" list "$payload" | wc -l)
payload_size=$(stat -c %s "$payload")
load_at_start=$(cut -d' ' -f1-3 /proc/loadavg)

fail() {
  echo "run_bench: $*" >&2
  exit 1
}
progress() { echo "-- $*" >&2; }
record() { echo "$2" >>"$samples/$1"; }
win_path() { printf 'Z:%s' "${1//\//\\}"; }
# The value of NAME=VALUE in the last program's output.
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$ran"; }

# Runs one Windows program in a fresh copy of the template prefix as 32-bit Windows 7
# (no companion is started there); its output in $ran, the prefix it leaves in $prefix.
prefix=
trap '[ -z "$prefix" ] || rm -rf "$prefix"' EXIT
in_fresh_prefix() {
  local log=$out/wine.log status=0
  ran=$("$root/tests/harness/wine_run.sh" --build-dir "$build/win64" --winver win7 --bits 32 \
        --keep -- "$@" 2>"$log") || status=$?
  prefix=$(sed -n 's/^prefix kept: //p' "$log")
  [ "$status" = 0 ] || { cat "$log" >&2; fail "$(basename "$1") ${*:2} ended with $status: $ran"; }
  case "$ran" in
    *exit_code=0*|*painted_ms=*|*"total "*) ;;
    *) fail "$(basename "$1") ${*:2}: the measured program failed: $ran" ;;
  esac
}
done_with_prefix() {
  rm -rf "$prefix"
  prefix=
}

# The setup installed every entry: the installed files pass yzz verify (less what the
# installation changes on purpose) and the module reached System32.
check_setup_installation() {
  "$yzz" verify --exclude "$changed_files" "$payload" "$prefix/drive_c/Program Files/yingzu" \
    >"$out/verify.log" || { cat "$out/verify.log" >&2; fail "$1: the installed files do not verify"; }
  [ -f "$prefix/drive_c/windows/system32/yingzu4.ime" ] || fail "$1: no yingzu4.ime in System32"
}
# NSIS installed all the files, each as the payload holds it.
check_nsis_installation() {
  local dir="$prefix/drive_c/Program Files/yingzu"
  [ "$(find "$dir" -type f | wc -l)" = "$entries" ] || fail "NSIS: not $entries files in $dir"
  "$yzz" verify "$payload" "$dir" >"$out/verify.log" ||
    { cat "$out/verify.log" >&2; fail "NSIS: the installed files do not verify"; }
}

do_nothing=$(win_path "$win_bin/do_nothing.exe")
setup=$(win_path "$win_bin/setup.exe")

# --- 1. Unpacking natively: yzz unpack against the floor ---------------------------------
# One timed unpacking into a fresh folder: a name, then the command that precedes ARCHIVE DIR.
unpack_once() {
  local name=$1 times status=0
  shift
  rm -rf "$out/unpacked"
  times=$("$host_bin/child_times" "$@" "$payload" "$out/unpacked") || status=$?
  [ "$status" = 0 ] || fail "$*: the payload did not unpack"
  [ "$(find "$out/unpacked" -type f | wc -l)" = "$entries" ] || fail "$*: not $entries files written"
  [ "$name" != warm-up ] || return 0
  read -r wall user system <<<"$times"
  record "unpack_${name}_wall" "$(awk -v t="$wall" 'BEGIN { printf "%.3f", t / 1000 }')"
  record "unpack_${name}_cpu" "$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.3f", (u + s) / 1000 }')"
}
progress "1. unpacking natively, $rounds rounds"
unpack_once warm-up "$yzz" unpack
unpack_once warm-up "$host_bin/unpack_floor"
for round in $(seq "$rounds"); do
  unpack_once setup "$yzz" unpack
  unpack_once floor "$host_bin/unpack_floor"
done
rm -rf "$out/unpacked"

# --- 2. The silent installation under Wine: setup.exe, NSIS, the floor ---------------------
progress "2. silent installation under Wine, $rounds rounds of setup.exe, NSIS, do_nothing.exe"
"$yzz" unpack "$payload" "$out/files"
makensis -DTARGET=amd64-unicode -DFILES="$out/files" -DOUT="$out/nsis_amd64.exe" \
  "$root/bench/nsis/installer.nsi" >"$out/nsis_amd64.log" || fail "makensis: see $out/nsis_amd64.log"
nsis=$(win_path "$out/nsis_amd64.exe")
for round in $(seq "$rounds"); do
  in_fresh_prefix "$win_bin/timed_run.exe" "$do_nothing" "$setup" kdczxumd27
  record install_setup "$(field elapsed_ms)"
  record memory_setup "$(field peak_working_set)"
  check_setup_installation "setup.exe kdczxumd27"
  done_with_prefix
  in_fresh_prefix "$win_bin/timed_run.exe" "$do_nothing" "$nsis" /S
  record install_nsis "$(field elapsed_ms)"
  check_nsis_installation
  done_with_prefix
  in_fresh_prefix "$win_bin/timed_run.exe" "$do_nothing" "$do_nothing"
  record install_floor "$(field elapsed_ms)"
  done_with_prefix
  progress "   round $round: setup $(tail -1 "$samples/install_setup") ms, NSIS $(tail -1 "$samples/install_nsis") ms, floor $(tail -1 "$samples/install_floor") ms"
done

# --- 3. Where the setup's time goes ---------------------------------------------------------
progress "3. the silent installation's phases in process, $phase_runs runs"
phases="path_files install_directory unpacking system_copies registration shell_entries repaint_pauses earlier_installation total"
for run in $(seq "$phase_runs"); do
  in_fresh_prefix "$win_bin/install_phases.exe" "$(win_path "$payload")"
  for phase in $phases; do
    record "phase_$phase" "$(awk -v p="$phase" '$1 == p { print $2 }' <<<"$ran")"
  done
  check_setup_installation install_phases.exe
  done_with_prefix
done

# --- 4. Size ---------------------------------------------------------------------------------
progress "4. sizes"
makensis -DTARGET=x86-unicode -DFILES="$out/files" -DOUT="$out/nsis_x86.exe" \
  "$root/bench/nsis/installer.nsi" >"$out/nsis_x86.log" || fail "makensis: see $out/nsis_x86.log"
makensis -DTARGET=x86-unicode -DOUT="$out/nsis_x86_empty.exe" \
  "$root/bench/nsis/installer.nsi" >"$out/nsis_x86_empty.log" || fail "makensis: see $out/nsis_x86_empty.log"
# makensis's summary: "Install data:   COMPRESSED / UNCOMPRESSED bytes".
nsis_data=$(awk '/^Install data:/ { print $3 }' "$out/nsis_x86.log")
[ -n "$nsis_data" ] || fail "no Install data line in $out/nsis_x86.log"
setup_size=$(stat -c %s "$deliverable")
nsis_size=$(stat -c %s "$out/nsis_x86.exe")
nsis_empty_size=$(stat -c %s "$out/nsis_x86_empty.exe")
setup_own=$((setup_size - payload_size))
nsis_own=$((nsis_size - nsis_data))

# --- 5. Memory: the working set of a program that only waits, Wine's own share ---------------
memory_bound=$((payload_size + 2097152 + 1048576))
memory_floor_runs=3
progress "5. Wine's own working set, $memory_floor_runs runs of do_nothing.exe 1000"
for run in $(seq "$memory_floor_runs"); do
  in_fresh_prefix "$win_bin/timed_run.exe" "$do_nothing" "$do_nothing" 1000
  record memory_floor "$(field peak_working_set)"
  done_with_prefix
  in_fresh_prefix "$win_bin/timed_run.exe" "$do_nothing" "$do_nothing" 1000 dlls
  record memory_floor_dlls "$(field peak_working_set)"
  done_with_prefix
done

# --- 6. The window: from the start to the splash bitmap on the screen ------------------------
progress "6. the splash page, $rounds rounds of setup.exe and do_nothing.exe"
splash_bitmap=$(win_path "$out/files/lumo1.bmp")
for round in $(seq "$rounds"); do
  in_fresh_prefix "$win_bin/splash_timer.exe" "$do_nothing" "$setup" "$splash_bitmap"
  record splash_setup "$(field painted_ms)"
  done_with_prefix
  in_fresh_prefix "$win_bin/timed_run.exe" "$do_nothing" "$do_nothing"
  record splash_floor "$(field elapsed_ms)"
  done_with_prefix
  # An upgrade: the user's 24 MB are saved, but only once the splash is on the screen.
  in_fresh_prefix "$win_bin/splash_timer.exe" "$do_nothing" "$setup" "$splash_bitmap" 24
  record splash_upgrade "$(field painted_ms)"
  done_with_prefix
done

# --- The report ------------------------------------------------------------------------------
# derive OUT EXPRESSION IN...: per round, the awk expression over the rounds' values of the
# sample files IN ($1, $2 ...), into the sample file OUT.
derive() {
  local name=$1 expression=$2
  shift 2
  (cd "$samples" && paste "$@" | awk "{ printf \"%.6f\\n\", $expression }") >"$samples/$name"
}
median() {
  sort -g "$samples/$1" | awk '{ v[NR] = $1 } END { printf "%.10g", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# row LABEL SAMPLES [DECIMALS]: median, minimum and maximum of a sample file.
row() {
  sort -g "$samples/$2" | awk -v label="$1" -v d="${3:-1}" '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "| %s | %.*f | %.*f | %.*f | %d |\n", label, d, m, d, v[1], d, v[NR], NR }'
}
table_head() { printf '| %s | median | min | max | n |\n|---|---:|---:|---:|---:|\n' "$1"; }
# verdict VALUE OPERATOR BOUND: "met" or "not met".
verdict() { awk -v v="$1" -v b="$3" -v op="$2" 'BEGIN { ok = op == "<=" ? v <= b : v < b; print ok ? "met" : "not met" }'; }
fixed() { awk -v v="$1" -v d="$2" 'BEGIN { printf "%.*f", d, v }'; }
mib() { awk -v b="$1" 'BEGIN { printf "%.2f MiB", b / 1048576 }'; }

derive unpack_ratio_wall '$1 / $2' unpack_setup_wall unpack_floor_wall
derive unpack_ratio_cpu '$1 / $2' unpack_setup_cpu unpack_floor_cpu
derive install_setup_own '$1 - $3' install_setup install_nsis install_floor
derive install_nsis_own '$2 - $3' install_setup install_nsis install_floor
derive install_ratio '($1 - $3) / ($2 - $3)' install_setup install_nsis install_floor
derive splash_ratio '$1 / $2' splash_setup splash_floor
derive splash_upgrade_ratio '$1 / $2' splash_upgrade splash_setup
derive memory_setup_mib '$1 / 1048576' memory_setup
derive memory_floor_mib '$1 / 1048576' memory_floor
derive memory_floor_dlls_mib '$1 / 1048576' memory_floor_dlls

report=$out/report.md
{
  echo "# Benchmark report"
  echo
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $load_at_start at the start and $(cut -d' ' -f1-3 /proc/loadavg) at the end."
  echo "Payload: $entries entries, $payload_size bytes. $rounds interleaved rounds per comparison (A B A B ...);"
  echo "a ratio is taken within each round and then summarised. Times in milliseconds."
  echo
  echo "## 1. Unpacking natively"
  echo
  echo "\`yzz unpack\` (checks every digest, vets names, compacts the word list) against \`unpack_floor\`"
  echo "(uncompress, MD5, write; no checks), each into a fresh folder; wall time and the child's"
  echo "user + system time (wait4). One untimed warm-up run of each first."
  echo
  table_head "figure"
  row "yzz unpack, wall" unpack_setup_wall 2
  row "floor, wall" unpack_floor_wall 2
  row "yzz ÷ floor, wall" unpack_ratio_wall 3
  row "yzz unpack, CPU" unpack_setup_cpu 2
  row "floor, CPU" unpack_floor_cpu 2
  row "yzz ÷ floor, CPU" unpack_ratio_cpu 3
  echo
  echo "## 2. Silent installation under Wine"
  echo
  echo "Each run in a fresh copy of one template prefix, Windows 7 with no syswow64 (32-bit: no"
  echo "companion). Timed inside Wine by \`timed_run.exe\`: QueryPerformanceCounter from CreateProcess"
  echo "to the end of the process, after an untimed warm-up run of \`do_nothing.exe\` in the same"
  echo "prefix and a 1 s pause, so that the prefix's start is not measured. Every setup run was checked afterwards"
  echo "(\`yzz verify\`: all $entries entries, less the files the installation changes on purpose;"
  echo "yingzu4.ime in System32), every NSIS run too ($entries files, \`yzz verify\`)."
  echo
  echo "A: \`setup.exe kdczxumd27\` (build/win64). B: NSIS amd64-unicode, zlib, silent, the same"
  echo "$entries files (\`File /r\`), \`/S\`. C: \`do_nothing.exe\`."
  echo
  table_head "figure"
  row "A setup.exe" install_setup
  row "B NSIS" install_nsis
  row "C do_nothing.exe" install_floor
  row "A − C, setup's own work" install_setup_own
  row "B − C, NSIS's own work" install_nsis_own
  row "(A − C) ÷ (B − C)" install_ratio 3
  echo
  echo "## 3. Where the setup's time goes"
  echo
  echo "\`install_phases.exe\`: the silent installation's steps (the public functions that"
  echo "run_silent_install, install_procedure and deploy_files call, in their order) in one process"
  echo "under Wine, a clock around each group; $phase_runs runs, each in a fresh prefix as above and"
  echo "checked as above. Groups: path files (default directory, yingpath.yzh); installation"
  echo 'directory (created, the user'"'"'s full access, `filer\`, network settings); unpacking and'
  echo "verification (extract_archive); system copies and relabelling (the rest of both deployment"
  echo "passes); registration (install_ime or register_keyboard_layout; preload promotion on 5.x);"
  echo "shell entries (integrity level, uninstall entry, user-agent token, Run value); repaint pauses"
  echo "(the Sleep(50) calls of the deployment passes); earlier installation (stored address, user-data"
  echo "backup, layout search, restore)."
  echo
  table_head "phase"
  for phase in $phases; do row "$phase" "phase_$phase" 2; done
  echo
  echo "## 4. Size"
  echo
  echo "The deliverable against an NSIS x86-unicode zlib installer of the same files. NSIS's stub and"
  echo "header: the file less its compressed data, as makensis's summary line \"Install data\" gives it;"
  echo "cross-checked by the same script with no files."
  echo
  echo "| figure | bytes |"
  echo "|---|---:|"
  echo "| build/win32/bin/setup.exe | $setup_size |"
  echo "| its payload resource (ruzavar.yzz) | $payload_size |"
  echo "| setup's own code and resources | $setup_own |"
  echo "| NSIS x86-unicode installer of the same files | $nsis_size |"
  echo "| its compressed data (Install data) | $nsis_data |"
  echo "| NSIS stub and header | $nsis_own |"
  echo "| cross-check: the script with no files | $nsis_empty_size |"
  echo "| setup's own ÷ NSIS stub and header | $(awk -v a="$setup_own" -v b="$nsis_own" 'BEGIN { printf "%.3f", a / b }') |"
  echo
  echo "## 5. Memory"
  echo
  echo "Peak working set (GetProcessMemoryInfo by \`timed_run.exe\`, polled every 5 ms while the"
  echo "process runs: Wine mostly answers 0 once it has ended) of setup.exe in the runs of table 2,"
  echo "against the bound: payload + 2 MiB + 1 MiB = $memory_bound bytes ($(mib "$memory_bound")). Under"
  echo "Wine the working set is the Unix process's resident set, Wine's own libraries included; a"
  echo "do_nothing.exe that waits a second shows that share, and with the system libraries the"
  echo "setup loads (\`dlls\`) what remains for the setup's own memory."
  echo
  table_head "figure (MiB)"
  row "setup.exe kdczxumd27" memory_setup_mib 2
  row "do_nothing.exe 1000" memory_floor_mib 2
  row "do_nothing.exe 1000 dlls" memory_floor_dlls_mib 2
  echo
  echo "Difference of the medians, setup.exe less do_nothing.exe: $(mib "$(awk -v a="$(median memory_setup)" -v b="$(median memory_floor)" 'BEGIN { print a - b }')");"
  echo "setup.exe less do_nothing.exe with the same libraries, its own: $(mib "$(awk -v a="$(median memory_setup)" -v b="$(median memory_floor_dlls)" 'BEGIN { print a - b }')")."
  echo
  echo "## 6. The window"
  echo
  echo "\`splash_timer.exe\`: from CreateProcess of \`setup.exe\` (no arguments) until five points of the"
  echo "window's client area, read from the screen (GetDC(NULL), GetPixel, polled every 2 ms), all show"
  echo "lumo1.bmp's colours there; then WM_CLOSE. Against \`do_nothing.exe\`'s start and stop (as C),"
  echo "in the same rounds, each run in a fresh prefix after the same warm-up."
  echo
  table_head "figure"
  row "setup.exe to the splash bitmap" splash_setup
  row "do_nothing.exe" splash_floor
  row "setup ÷ do_nothing" splash_ratio 3
  row "setup.exe to the splash bitmap, upgrading 24 MB of the user's files" splash_upgrade
  row "upgrade ÷ first installation" splash_upgrade_ratio 3
  echo
  echo "## Targets (medians)"
  echo
  echo "| target | value | bound | |"
  echo "|---|---:|---:|---|"
  ratio=$(median install_ratio)
  echo "| setup's own work A − C no more than NSIS's B − C | $(fixed "$(median install_setup_own)" 1) ms vs $(fixed "$(median install_nsis_own)" 1) ms, ratio $(fixed "$ratio" 3) | ratio 1 | $(verdict "$ratio" "<=" 1) |"
  ratio=$(median unpack_ratio_cpu)
  echo "| unpacking CPU time, yzz ÷ floor | $(fixed "$ratio" 3) | 1.1 | $(verdict "$ratio" "<=" 1.1) |"
  echo "| setup's own code and resources against NSIS's stub and header | $setup_own bytes | $nsis_own bytes | $(verdict "$setup_own" "<=" "$nsis_own") |"
  peak=$(median memory_setup)
  echo "| peak working set of setup.exe | $(fixed "$peak" 0) bytes | $memory_bound bytes | $(verdict "$peak" "<=" "$memory_bound") |"
  own=$(awk -v a="$peak" -v b="$(median memory_floor_dlls)" 'BEGIN { print a - b }')
  echo "| its own part, above Wine with the same libraries | $(fixed "$own" 0) bytes | $memory_bound bytes | $(verdict "$own" "<=" "$memory_bound") |"
  ratio=$(median splash_upgrade_ratio)
  echo "| the splash on an upgrade with 24 MB of the user's files, against a first installation | $(fixed "$ratio" 3) | 1.5 | $(verdict "$ratio" "<=" 1.5) |"
} >"$report"
cat "$report"
