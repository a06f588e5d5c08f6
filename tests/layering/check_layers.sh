#!/usr/bin/env bash
# The folders of the program are layers: each includes only itself and the layers below.
#   archive                                 (portable, at the bottom)
#   core                                    archive
#   integration                             core, archive
#   deploy                                  integration, core, archive
#   ui                                      deploy, integration, core, archive
#   setup                                   everything above
# Prints every include that points up or sideways and fails when there is one.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
declare -A allowed=(
  [archive]="archive"
  [core]="core archive"
  [integration]="integration core archive"
  [deploy]="deploy integration core archive"
  [ui]="ui deploy integration core archive"
  [setup]="setup ui deploy integration core archive"
  [tools]="tools archive"
)
bad=0
for layer in "${!allowed[@]}"; do
  [ -d "$root/$layer" ] || continue
  while IFS=: read -r file _ line; do
    target=$(sed -n 's/^#include "\([^/"]*\)\/.*/\1/p' <<<"$line")
    [ -n "$target" ] || continue
    case " ${allowed[$layer]} " in
      *" $target "*) ;;
      *) echo "${file#"$root/"}: $line  ($layer may not include $target)"; bad=1 ;;
    esac
  done < <(grep -rn --include='*.h' --include='*.cpp' '^#include "' "$root/$layer" || true)
done
[ "$bad" = 0 ] && echo "every include points down"
exit "$bad"
