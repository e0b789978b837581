#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and run Drevik under Wine.
# Idempotent: does nothing when every package is already there.
set -euo pipefail

packages=(
  wine wine32:i386 g++-mingw-w64-i686 binutils-mingw-w64-i686 mingw-w64-tools
  wine64 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64  # the 64-bit build and its runs
  cmake make xvfb xauth x11-utils
  libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386 libglu1-mesa:i386
  libgl1 libglx-mesa0 libgl1-mesa-dri libglu1-mesa  # Mesa for 64-bit Wine's opengl32
  googletest libstb-dev python3
  libglm-dev  # glm, a peer of the viewing functions in viewmath_bench (header-only)
  gcc-mingw-w64-x86-64-win32
  libxi6:i386 libxi6  # Wine confines the cursor (ClipCursor) only through XInput2
  libxcomposite1:i386  # Wine renders GL child windows through XComposite, as on users' desktops
  python3-glad  # glad 2, which generates examples/modern's OpenGL loader at build time
  pkgconf  # the consumer test builds the example once through the installed drevik.pc
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
