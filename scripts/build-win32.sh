#!/usr/bin/env bash
# Cross-compiles the Windows program into build/win32/RedivBot.exe.
# Warnings are errors unless REDIV_WERROR=OFF; extra arguments go to the
# CMake configure step.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${REDIV_WIN32_BUILD_DIR:-$root/build/win32}

generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi

cmake -S "$root" -B "$build" "${generator[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-Release}" \
  -DREDIV_WERROR="${REDIV_WERROR:-ON}" \
  "$@"
cmake --build "$build" --parallel "${REDIV_JOBS:-$(nproc)}"
echo "built $build/RedivBot.exe"
