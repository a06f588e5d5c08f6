#!/usr/bin/env bash
# Fuzzes each entry with clang's libFuzzer under AddressSanitizer and UBSan: the archive
# walk, the settings key lookup, the word-list compaction, the path-file and command-line
# directory texts, the version relabelling and the backup archive as the restore reads it.
#   tests/fuzz/run_fuzzer.sh [SECONDS] [ENTRY...]   (default 60 seconds for each entry)
# Builds into build/fuzz, grows a working corpus per entry there from tests/fuzz/corpus
# (which is only read), and leaves any crashing input in build/fuzz as ENTRY-crash-*. Exit
# code 0 when every entry ran its time without a finding.
set -euo pipefail

seconds=${1:-60}
shift || true
entries=("$@")
[ ${#entries[@]} -gt 0 ] || entries=(archive key_value word_list path_text version_label restore)
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$root/build/fuzz
mkdir -p "$out"

sources=()
for f in "$root"/archive/*.cpp; do
  case "$f" in *_win32.cpp) continue ;; esac
  sources+=("$f")
done
sources+=("$root/core/path_text.cpp" "$root/deploy/backup_list.cpp" "$root/deploy/key_value.cpp"
          "$root/deploy/version_label_text.cpp" "$root/tests/fuzz/fuzz_dirs.cpp")

# clang takes no -fexec-charset other than UTF-8: the GBK texts of the code fuzzed (the
# verification report's closing line, the product name) are then UTF-8 here, which
# changes nothing the entries check.
for entry in "${entries[@]}"; do
  echo "== $entry: building $out/${entry}_fuzz"
  clang++ -std=c++17 -g -O1 -Wall -Wextra -Werror \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root" "${sources[@]}" "$root/tests/fuzz/${entry}_fuzz.cpp" \
    -lz -lmd -o "$out/${entry}_fuzz"
  mkdir -p "$out/corpus/$entry"
  echo "== $entry: fuzzing for $seconds s"
  (cd "$out" && "./${entry}_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=20 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/${entry}-" \
    "$out/corpus/$entry" "$root/tests/fuzz/corpus/$entry")
done
