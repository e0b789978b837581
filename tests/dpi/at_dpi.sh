#!/usr/bin/env bash
# Runs a test program under Wine at another DPI:   at_dpi.sh dpi prefix program.exe [args...]
# The prefix is the program's own, so the other tests keep theirs at 96 DPI; its LogPixels is
# set before the program starts, which reads it at its start.
set -eu
dpi=$1 prefix=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=$prefix DREVIK_TEST_DPI=$dpi
# A new prefix is of the program's kind (win32 or win64) unless WINEARCH says otherwise.
WINEARCH=${WINEARCH:-$("$here/../../scripts/wine-run.sh" --arch "$1")}
export WINEARCH
# The registry change is stopped, and says so, when it has not ended within a minute; the test
# program itself is bounded by ctest's limit for a test.
exec "$here/../../scripts/wine-run.sh" --hold sh -c '
  timeout 60 wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$DREVIK_TEST_DPI" /f >/dev/null ||
    { echo "at_dpi.sh: setting LogPixels to $DREVIK_TEST_DPI failed or did not end within 60 s" >&2; exit 1; }
  wine "$@"' sh "$@"
