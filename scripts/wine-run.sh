#!/usr/bin/env bash
# Runs a Windows program under Wine:   wine-run.sh program.exe [args...]
# or holds a Wine session around a host command (ctest, say):   wine-run.sh --hold command [args...]
# or prints the kind of Wine prefix a program needs (win32 or win64):   wine-run.sh --arch program
# Starts Xvfb when no display is set, uses a Wine prefix inside the build tree (never ~/.wine),
# keeps one wineserver for the whole run and stops exactly what it started.
# A new prefix is made of the kind WINEARCH names when it is set, else of the program's kind (a
# 64-bit program gets a win64 prefix, a 32-bit one win32), else (--hold) win32. An existing
# prefix keeps its kind; a win64 prefix runs 32-bit programs too.
set -u
here=$(cd "$(dirname "$0")" && pwd)

# win64 for an x86-64 PE file, win32 for any other file: the machine field of its PE header.
arch_of() {
  local at machine
  at=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
  machine=$( [ -n "$at" ] && od -An -tx2 -j$((at + 4)) -N2 "$1" 2>/dev/null | tr -d ' ')
  if [ "$machine" = "8664" ]; then echo win64; else echo win32; fi
}

hold=""
if [ "${1:-}" = "--arch" ]; then
  [ $# -eq 2 ] || { echo "usage: wine-run.sh --arch program" >&2; exit 2; }
  arch_of "$2"
  exit 0
fi
if [ "${1:-}" = "--hold" ]; then hold=1; shift; fi
[ $# -ge 1 ] || { echo "usage: wine-run.sh [--hold] program [args...]" >&2; exit 2; }

if [ -z "${WINEPREFIX:-}" ]; then
  if [ -n "$hold" ]; then base=$PWD; else base=$(cd "$(dirname "$1")" && pwd); fi
  export WINEPREFIX=$base/wineprefix
fi
if [ -f "$WINEPREFIX/system.reg" ]; then
  # Wine reads the kind from the prefix itself.
  unset WINEARCH
elif [ -z "${WINEARCH:-}" ]; then
  if [ -n "$hold" ]; then export WINEARCH=win32; else WINEARCH=$(arch_of "$1"); export WINEARCH; fi
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"

started_x=""
started_server=""
cleanup() {
  if [ -n "$started_server" ]; then wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1; fi
  if [ -n "$started_x" ]; then kill "$started_x" 2>/dev/null; wait "$started_x" 2>/dev/null; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -z "${DISPLAY:-}" ]; then
  # Xvfb picks a free display itself and writes its number once it is ready, so two runs side by
  # side never share (and later lose) one display.
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 200); do [ -s "$numfile" ] && break; kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  n=$(head -n 1 "$numfile" 2>/dev/null)
  rm -f "$numfile"
  if [ -n "$n" ] && kill -0 $pid 2>/dev/null; then started_x=$pid; export DISPLAY=:$n; fi
  [ -n "$started_x" ] || { echo "wine-run: could not start Xvfb" >&2; exit 2; }
fi

# A fresh prefix is made once, quietly.
fresh=""
if [ ! -f "$WINEPREFIX/system.reg" ]; then wineboot -i >/dev/null 2>&1; wineserver -w; fresh=1; fi
# One persistent wineserver for the run; exit code 0 means this call started it.
if wineserver -p >/dev/null 2>&1; then started_server=1; fi
# Start the prefix's background services now, detached from our output: started from inside a
# test they would inherit its output pipe, and ctest would wait for them to close it.
wineboot </dev/null >/dev/null 2>&1
# A program that crashes ends at once with the debugger's backtrace on its error output, instead
# of waiting behind a crash dialog for a click that no one gives on a screen without a user (a
# test would then hang until ctest's time limit). Set in a new prefix, and for every held session
# (the test script's), which covers prefixes made before.
if [ -n "$fresh$hold" ]; then
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    </dev/null >/dev/null 2>&1
fi

if [ -n "$hold" ]; then
  "$@"
else
  wine "$@"
fi
