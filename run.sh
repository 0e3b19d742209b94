#!/usr/bin/env bash
# Installs what is missing, builds Tavrino and starts it (arguments go to Tavrino).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tavrino
exec ./build/tavrino "$@"
