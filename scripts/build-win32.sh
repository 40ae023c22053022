#!/usr/bin/env bash
# Cross-compiles the Windows program into build/win32/RedivBot.exe.
# Extra arguments go to the CMake configure step (e.g. -DREDIV_WERROR=ON).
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
  "$@"
cmake --build "$build" --parallel "${REDIV_JOBS:-$(nproc)}"
echo "built $build/RedivBot.exe"
