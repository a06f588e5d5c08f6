#!/usr/bin/env bash
# The last line of make test where the shipped 32-bit setup.exe could not be run; nothing
# where it could.
here=$(dirname "$0")
why=$("$here/runs_32bit.sh") || echo "The shipped 32-bit setup.exe (build/win32/bin/setup.exe) was not run: $why."
exit 0
