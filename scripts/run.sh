#!/usr/bin/env bash
# Builds what is missing and starts the editor, with the layout file or image given, or else
# with the sample page. Takes no options.
# Installs the Debian packages it needs first when they are missing.
set -euo pipefail
if [ $# -gt 1 ] || { [ $# -eq 1 ] && [[ "$1" == -* ]]; }; then
  echo "usage: bash scripts/run.sh [FILE]" >&2
  exit 2
fi
file=()
if [ $# -eq 1 ]; then
  file=("$(realpath -- "$1")")
fi
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: the editor needs a graphical session (DISPLAY or WAYLAND_DISPLAY is not set)." >&2
  exit 1
fi

bash scripts/setup.sh

# The compiler scripts/test.sh builds build/ with: a different one would rebuild everything.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DOSTREL_LIBRARY_ONLY=OFF >/dev/null
cmake --build build -j "$(nproc)" --target quillora program_files
exec build/bin/quillora "${file[@]}"
